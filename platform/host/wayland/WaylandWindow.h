// The one full-screen toplevel: its surface, how it presents itself to the compositor (app id,
// title, full screen on the output the compositor picks), its size as the compositor configures
// it, the compositor's close, and the idle inhibitor while it shows.
#pragma once

#include <pixman.h>

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/Host.h"
#include "host/wayland/ShmBuffer.h"
#include "host/wayland/WaylandConnection.h"
#include "host/wayland/WaylandFrameClock.h"
#include "host/wayland/WaylandSurfaceScale.h"

namespace toolbox {

class WaylandWindow {
public:
    // Waits for the first configure, which gives the main screen's size; null with the reason
    // when it does not come. News of a later size, and the compositor's close, go to `inputs`.
    static std::unique_ptr<WaylandWindow> make(WaylandConnection& wayland, std::deque<HostInput>& inputs,
                                               std::string& cause);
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

private:
    WaylandWindow(WaylandConnection& wayland, std::deque<HostInput>& inputs) : wayland_(wayland), inputs_(inputs) {}
    bool create(std::string& cause);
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
    IdleInhibitor idleInhibitor_;
    // These go before the surface they ask about.
    std::unique_ptr<WaylandFrameClock> clock_;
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
