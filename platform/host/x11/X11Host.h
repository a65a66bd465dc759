// The host on an X server, spoken to through xcb: a full-screen window on the main monitor,
// pixels presented straight from the ports' shared memory (at the display's refresh, where the
// server has Present), keys through xkbcommon. Or, where the command line names one, a window
// another program handed over (a screen saver's, or the root): the main screen is then that
// window, and the host maps, raises, grabs and holds off nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/StartOptions.h"
#include "host/Host.h"
#include "host/Poller.h"
#include "host/ScreenSaverInhibit.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11Fills.h"
#include "host/x11/X11Keyboard.h"
#include "host/x11/X11Pixels.h"
#include "host/x11/X11PixelCopies.h"
#include "host/x11/X11Present.h"
#include "host/x11/X11PresentState.h"
#include "host/x11/X11Puts.h"
#include "host/x11/X11PutState.h"
#include "host/x11/X11Window.h"
#include "host/x11/ServerQuestions.h"
#include "quickdraw/Region.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class X11Host final : public Host {
public:
    // Into `handed` when another program handed a window over, else into a window of our own.
    static std::unique_ptr<Host> open(const std::optional<HandedWindow>& handed, std::string& cause);

    int screenWidth() const override { return scale_.pointsCovering(width_); }
    int screenHeight() const override { return scale_.pointsCovering(height_); }
    Scale scale() const override { return scale_; }
    std::unique_ptr<PixelBuffer> allocate(int width, int height) override;
    void present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override;
    // Where the pixels would travel in the requests (no shared memory), the one-colour
    // changes go as fills straight into the window, the rest put after them. Elsewhere every
    // box goes as pixels: a frame presented from the port's pixmap lands whole at its refresh,
    // and costs the server one copy of the changed pixels, where fills into a pixmap of its
    // own presented the same way would cost it the fills and the copy (docs/performance.md).
    void presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) override;
    void beginFrame(Instant moment) override;
    void endFrame() override {
        const Poller::NoWaits framing(poller_);
        frame_.reset();
    }
    std::optional<HostInput> waitInput(std::optional<Instant> deadline) override;
    Instant now() const override { return Clock::now(); }
    // The window's background pixel, which the server paints wherever the window shows and
    // nothing was presented yet: all of it once mapped, and what an exposure lost.
    // A window handed over shows whatever background its owner chose.
    std::optional<uint32_t> background() const override {
        return window_->handedOver() ? std::nullopt : std::optional<uint32_t>(kBlackPixel);
    }
    void setCursorVisible(bool visible) override;
    void setIcon(int width, int height, std::span<const uint32_t> pixels) override;
    void restore() override;

private:
    X11Host() = default;
    bool start(const std::optional<HandedWindow>& handed, std::string& cause);
    // What a window of our own (`own`) is made with, asked with the extensions' questions.
    struct WindowQuestions {
        std::optional<X11Window::Names> names;
        std::optional<MonitorQuestion> monitor;
    };
    // The screen saver is suspended only for a window of our own.
    WindowQuestions startExtensions(bool own);
    // What the first frame does not need, set up once it has gone to the server.
    void afterFirstFrame();
    [[noreturn]] void windowGone();
    // Whether the server, asked, says the window is there (or does not answer).
    bool windowThere();
    std::optional<HostInput> translate(const xcb_generic_event_t& event);
    // What the window lost of `box` (pixels), to be presented again.
    HostInput exposure(const pixman_box32_t& box);
    void followMonitors();
    // Takes the scale the resources now tell; true when it changed.
    bool followScale();
    // Acts on what the server told of the window's size, the monitors and the resources
    // since the last time: the screen that comes of it, if it changed.
    std::optional<HostInput> followTold();

    // First, so that the quit signals wait for its descriptor from here on, and last to go,
    // after every watch of it.
    Poller poller_;
    std::unique_ptr<X11Connection> x_;
    // Whether the server still takes the frames' ways, and how far it has come with them:
    // made with the connection, and gone only with it, after every port's pixels.
    std::unique_ptr<X11PresentState> presents_;
    std::unique_ptr<X11PutState> putState_;
    std::unique_ptr<X11Window> window_;
    std::unique_ptr<X11Present> present_;
    // Where there is no Present.
    std::unique_ptr<X11Puts> puts_;
    // Where the pixels travel in the requests: the changes of one colour.
    std::unique_ptr<X11Fills> fills_;
    // A sorted present's fills and other boxes, cut to the window; kept with their room.
    std::vector<FilledBox> sortedFills_;
    std::vector<pixman_box32_t> sortedPixels_;
    X11Keys keys_;
    std::unique_ptr<ScreenSaverInhibit> inhibit_;
    X11Pixels::Sharing sharing_ = X11Pixels::Sharing::none;
    int randrEvent_ = -1;
    bool hasMonitors_ = false;
    bool canPresent_ = false;
    // Set while drawing went aside, and until the presents the server held then have completed.
    std::optional<Instant> asideUntil_;
    // The last present sent before a frame was put while it still waited for its refresh.
    std::optional<uint32_t> putOverPresents_;
    bool mapSeen_ = false;
    static constexpr Clock::duration kMapPatience = std::chrono::milliseconds(200);
    // Told by the server and not acted on yet: only the latest state counts.
    struct Told {
        std::optional<std::pair<int, int>> size;
        bool monitors = false, resources = false;
        bool any() const { return size || monitors || resources; }
    } told_;
    // Before then, what is told waits: acted on once a refresh at most.
    Instant nextFollow_{};
    // The moment the frame being drawn is meant for (CLOCK_MONOTONIC µs), from beginFrame to
    // endFrame: the refresh clock aims its presents at the refresh of that moment.
    std::optional<FrameClock::Micros> frame_;
    std::vector<pixman_box32_t> parts_;
    // What was to be presented while the server read nothing (X11Connection::silent).
    Region owed_;
    bool screenSaverSuspended_ = false;
    // The last put of the whole window, or the first present of all (before it the window
    // showed only its background, which the server paints again): what the server lost
    // before it is back already.
    uint32_t wholePut_ = 0;
    bool presented_ = false;
    bool pastFirstFrame_ = false;
    pixman_box32_t monitor_{};
    // The window's size, in pixels.
    int width_ = 0, height_ = 0;
    Scale scale_;
};

}  // namespace toolbox
