// The one full-screen toplevel: its surface, how it presents itself to the compositor (app id,
// title, full screen on the output the compositor picks), its size as the compositor configures
// it, the compositor's close, and the idle inhibitor while it shows. Or, in a place on the
// layer shell, the surface as a layer of an output (WaylandLayerSurface), which holds nothing
// off: a screen saver's or a wallpaper's is no reason to keep the session awake.
#pragma once

#include <pixman.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/FrameClock.h"
#include "host/Host.h"
#include "host/wayland/WaylandConnection.h"
#include "host/wayland/WaylandLayerSurface.h"
#include "quickdraw/Scale.h"

namespace toolbox {

class ShmBuffer;

// What the compositor tells of the surface's frames, and when a frame is committed. Where the
// compositor offers presentation-time, each commit asks for the feedback that says when the
// frame reached the screen and at what refresh, which keeps the frame clock; elsewhere for the
// frame callback, which says the compositor has taken the frame for a refresh. Either says the
// compositor is done with the frame: one event a frame, so that the host wakes no more often
// than it must. A compositor may offer presentation-time and yet tell nothing of some frames
// (one that scans the buffer out directly, as sway 1.7 does): once three frames in a row went
// untold, frame callbacks are asked for instead.
//
// A frame is committed at once, so that it lands on the refresh its time falls in, unless the
// compositor is not yet done with the frame before: committed now, that one would be replaced
// before it was ever shown. It is then committed as soon as the compositor is done, on the next
// refresh. A compositor that says nothing for two refreshes is not painting the surface
// (hidden, stopped): frames are committed at once again.
class WaylandFrameFeedback {
public:
    // `takeFrame` is called, from the event that says the compositor is done, for a frame
    // that waits.
    WaylandFrameFeedback(WaylandConnection& wayland, wl_surface* surface, std::function<void()> takeFrame);
    WaylandFrameFeedback(const WaylandFrameFeedback&) = delete;
    WaylandFrameFeedback& operator=(const WaylandFrameFeedback&) = delete;

    // Whether a frame of `moment` (its timer's deadline, or now outside a frame) committed now
    // would be shown: the compositor is done with the last, or the two frames' moments are two
    // refreshes apart, each its own refresh then whenever the drawing got done.
    bool ready(Instant moment) const;
    // The surface is about to be committed with the frame of `moment`: asks for the feedback,
    // or the frame callback.
    void committing(Instant moment);
    // Keeps the frame that ready() refused, to be committed once the compositor is done.
    void hold() { holding_ = true; }
    bool holding() const { return holding_; }

private:
    static void frameDone(void* feedback, wl_callback*, uint32_t);
    static void presented(void* feedback, struct wp_presentation_feedback* told, uint32_t secondsHigh,
                          uint32_t secondsLow, uint32_t nanoseconds, uint32_t refresh, uint32_t sequenceHigh,
                          uint32_t sequenceLow, uint32_t flags);
    static void discarded(void* feedback, struct wp_presentation_feedback* told);
    void done();
    void forget(struct wp_presentation_feedback* feedback);

    WaylandConnection& wayland_;
    wl_surface* surface_;
    std::function<void()> takeFrame_;
    WlCallback frame_;
    // The last commit's moment, and when it was made: a compositor silent for two refreshes
    // since is not painting the surface.
    Instant committed_{}, committedAt_{};
    bool waiting_ = false;
    bool holding_ = false;
    // Feedback not yet told, oldest overwritten: a compositor that tells none (stopped) keeps
    // no more than these. The last one asked for is the one that says the compositor is done.
    std::array<WpPresentationFeedback, 8> feedback_;
    size_t nextFeedback_ = 0;
    // Frames committed in a row while the feedback for the one before was still untold; from
    // kUntold on, frame callbacks.
    static constexpr int kUntold = 3;
    int untold_ = 0;
    bool callbacks_ = false;
    struct wp_presentation_feedback* latest_ = nullptr;
    // What the feedback told of the display's refresh.
    FrameClock clock_;
};

// The scale the window's surface is drawn at: the fractional one the compositor prefers for it
// (wp_fractional_scale_v1, the buffer fitted to the surface by a wp_viewport), else the whole
// one it prefers (wl_surface version 6), else the largest of the outputs the surface is on;
// and the surface state that says how the buffer's pixels map onto the surface.
class WaylandSurfaceScale {
public:
    // Listens on `surface`; `changed` is called whenever preferred() may say something else.
    WaylandSurfaceScale(WaylandConnection& wayland, wl_surface* surface, std::function<void()> changed);
    ~WaylandSurfaceScale();
    WaylandSurfaceScale(const WaylandSurfaceScale&) = delete;
    WaylandSurfaceScale& operator=(const WaylandSurfaceScale&) = delete;

    Scale preferred() const;
    // For the next commit: the buffer attached is `scale` times the surface's width x height,
    // rounded to the nearest pixel.
    void apply(Scale scale, int width, int height);

private:
    static void enter(void* scale, wl_surface*, wl_output* output);
    static void leave(void* scale, wl_surface*, wl_output* output);
    static void preferredBufferScale(void* scale, wl_surface*, int32_t factor);
    static void preferredFraction(void* scale, wp_fractional_scale_v1*, uint32_t in120ths);
    void told() const;

    WaylandConnection& wayland_;
    wl_surface* surface_;
    std::function<void()> changed_;
    WpViewport viewport_;
    FractionalScale fractional_;
    std::optional<double> fractionTold_;
    std::optional<int> bufferScaleTold_;
    // What the surface was last set to: its whole buffer scale, or its viewport's size.
    int bufferScale_ = 1;
    int destinationWidth_ = 0, destinationHeight_ = 0;
};

class WaylandWindow {
public:
    // Waits for the first configure, which gives the main screen's size; null with the reason
    // when it does not come. News of a later size, and the compositor's close, go to `inputs`.
    static std::unique_ptr<WaylandWindow> make(WaylandConnection& wayland, std::deque<HostInput>& inputs,
                                               std::optional<WaylandLayerPlace> layer, std::string& cause);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    wl_surface* surface() const { return surface_.get(); }
    // The size (in points: the compositor's logical size) and scale the Toolbox knows; a
    // configure of another size waits, unacknowledged, and a new scale unused, until the
    // Toolbox takes them, so that what it presents meanwhile is still of the old ones.
    int width() const { return width_; }
    int height() const { return height_; }
    Scale scale() const { return scale_; }
    // The size of the buffer that shows all of the window.
    int deviceWidth() const { return scale_.toDevice(width_); }
    int deviceHeight() const { return scale_.toDevice(height_); }
    // The Toolbox takes the ScreenChange: the latest configure is acknowledged and its size
    // becomes the window's, and the latest scale its scale.
    void takeScreen();

    // What is shown from here to endFrame() is the frame of `moment` (its timer's deadline):
    // the frame clock reckons with that moment rather than with when the drawing got done.
    void beginFrame(Instant moment) { frame_ = moment; }
    void endFrame() { frame_.reset(); }

    // Attaches the buffer (deviceWidth() x deviceHeight()) and damages the boxes (buffer
    // coordinates); commits when the frame clock says the compositor is ready for a frame,
    // else once it is.
    void show(const std::shared_ptr<ShmBuffer>& buffer, std::span<const pixman_box32_t> damage);
    // A frame waits for the compositor to be done with the one before: the compositor's word
    // is wanted as soon as it comes.
    bool holdsFrame() const { return feedback_->holding(); }

private:
    WaylandWindow(WaylandConnection& wayland, std::deque<HostInput>& inputs) : wayland_(wayland), inputs_(inputs) {}
    bool create(std::optional<WaylandLayerPlace> layer, std::string& cause);
    void makeToplevel();
    // A configure of the role, toplevel or layer: 0 leaves that dimension to us.
    void configured(uint32_t serial, int width, int height);
    void acknowledge(uint32_t serial);
    static void configureToplevel(void* window, xdg_toplevel*, int32_t width, int32_t height, wl_array* states);
    static void configureSurface(void* window, xdg_surface* surface, uint32_t serial);
    static void close(void* window, xdg_toplevel*);
    void commit(Instant moment);
    // The compositor would have the surface drawn at another scale.
    void rescaled();

    WaylandConnection& wayland_;
    std::deque<HostInput>& inputs_;
    WlSurface surface_;
    XdgSurface xdgSurface_;
    XdgToplevel toplevel_;
    std::unique_ptr<WaylandLayerSurface> layerSurface_;
    IdleInhibitor idleInhibitor_;
    // These go before the surface they ask about.
    std::unique_ptr<WaylandFrameFeedback> feedback_;
    std::unique_ptr<WaylandSurfaceScale> surfaceScale_;
    // The buffer last attached, whose commit may wait for the frame clock.
    std::shared_ptr<ShmBuffer> attached_;
    bool configured_ = false;
    bool damageBuffer_ = false;
    // The size the last toplevel configure asked for (0: the client's choice).
    int proposedWidth_ = 0, proposedHeight_ = 0;
    int width_ = 0, height_ = 0;
    Scale scale_;
    // The scale the compositor prefers, which the Toolbox hears of as a screen change.
    Scale preferredScale_;
    struct Pending {
        uint32_t serial;
        int width, height;
    };
    std::optional<Pending> pending_;
    // The moment of the frame being drawn, and of the one whose commit waits for the clock.
    std::optional<Instant> frame_;
    Instant held_{};
};

}  // namespace toolbox
