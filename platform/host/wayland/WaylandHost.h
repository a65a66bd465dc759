// The host on a Wayland compositor, spoken to through libwayland-client: one full-screen
// xdg-shell toplevel, or a layer of one output (--overlay, --background), ports' pixels in
// wl_shm buffers that are attached as they are whenever one of them holds the whole picture,
// keys through xkbcommon.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "core/StartOptions.h"
#include "host/Host.h"
#include "host/Keyboard.h"
#include "host/ScreenSaverInhibit.h"
#include "host/wayland/WaylandConnection.h"
#include "host/wayland/WaylandPicture.h"
#include "host/wayland/WaylandSeat.h"
#include "host/wayland/WaylandWindow.h"

namespace toolbox {

class WaylandHost final : public Host {
public:
    static std::unique_ptr<Host> open(const StartOptions& options, std::string& cause);

    int screenWidth() const override { return window_ ? window_->width() : 0; }
    int screenHeight() const override { return window_ ? window_->height() : 0; }
    Scale scale() const override { return window_ ? window_->scale() : Scale(); }
    std::unique_ptr<PixelBuffer> allocate(int width, int height) override;
    void present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override;
    void presentChanges(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override;
    void presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) override;
    void beginFrame(Instant moment) override;
    void endFrame() override;
    std::optional<HostInput> waitInput(std::optional<Instant> deadline) override;
    Instant now() const override { return Clock::now(); }
    void setCursorVisible(bool visible) override;
    void restore() override;

private:
    WaylandHost(std::unique_ptr<Poller> poller, std::unique_ptr<WaylandConnection> wayland)
        : poller_(std::move(poller)), wayland_(std::move(wayland)) {}
    bool start(const StartOptions& options, std::string& cause);
    // The longest a wait leaves the compositor's messages unread: two frames of the animation,
    // far less than a compositor gives a ping's answer or a configure's.
    static constexpr std::chrono::milliseconds kLongestHeldOver{100};

    // Declared first, so that they go last, after every object made on them.
    std::unique_ptr<Poller> poller_;
    std::unique_ptr<WaylandConnection> wayland_;
    std::deque<HostInput> inputs_;
    Keyboard keyboard_;
    std::unique_ptr<WaylandWindow> window_;
    std::unique_ptr<WaylandPicture> picture_;
    std::unique_ptr<WaylandSeat> seat_;
    std::unique_ptr<ScreenSaverInhibit> inhibit_;
    // Pixel buffers are told apart by number; 0 is the picture's own.
    uint64_t lastPixelsId_ = 0;
};

}  // namespace toolbox
