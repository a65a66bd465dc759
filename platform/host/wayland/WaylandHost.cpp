#include "host/wayland/WaylandHost.h"

#include <algorithm>

#include "host/wayland/WaylandLayerOutputs.h"
#include "host/wayland/WaylandModule.h"

namespace toolbox {

std::unique_ptr<Host> WaylandHost::open(const StartOptions& options, std::string& cause) {
    auto poller = std::make_unique<Poller>();
    auto wayland = WaylandConnection::open(*poller, cause);
    if (!wayland) return nullptr;
    std::unique_ptr<WaylandHost> host(new WaylandHost(std::move(poller), std::move(wayland)));
    if (!host->start(options, cause)) return nullptr;
    return host;
}

bool WaylandHost::start(const StartOptions& options, std::string& cause) {
    std::optional<WaylandLayerPlace> layer;
    if (options.layer != ShellLayer::none) {
        layer = layerPlace(*wayland_, options, cause);
        if (!layer) return false;
    }
    window_ = WaylandWindow::make(*wayland_, inputs_, layer, cause);
    if (!window_) return false;
    picture_ = std::make_unique<WaylandPicture>(*wayland_, *window_);
    if (WlSeat seat = wayland_->bindSeat()) seat_ = std::make_unique<WaylandSeat>(std::move(seat), keyboard_, inputs_);
    // A screen saver's or a wallpaper's surface holds nothing off.
    if (!layer) inhibit_ = ScreenSaverInhibit::whileShowing(*poller_);
    wayland_->flush();
    return true;
}

std::unique_ptr<PixelBuffer> WaylandHost::allocate(int width, int height) {
    return std::make_unique<WaylandPixels>(*wayland_, width, height, ++lastPixelsId_);
}

void WaylandHost::present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) {
    if (picture_) picture_->present(ownPixels<WaylandPixels>(source, "Wayland"), x, y, boxes, false);
}

void WaylandHost::presentChanges(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) {
    if (picture_) picture_->present(ownPixels<WaylandPixels>(source, "Wayland"), x, y, boxes, true);
}

void WaylandHost::presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) {
    if (picture_)
        picture_->present(ownPixels<WaylandPixels>(source, "Wayland"), x, y, changes.boxes, true, changes.fills);
}

void WaylandHost::beginFrame(Instant moment) {
    if (window_) window_->beginFrame(moment);
}

void WaylandHost::endFrame() {
    if (window_) window_->endFrame();
}

std::optional<HostInput> WaylandHost::waitInput(std::optional<Instant> deadline) {
    // Every call waits at least once, if only for no time, so that input is seen even by a
    // caller whose deadline has always passed.
    bool waited = false;
    for (;;) {
        if (!inputs_.empty()) {
            HostInput input = std::move(inputs_.front());
            inputs_.pop_front();
            if (auto* change = std::get_if<ScreenChange>(&input)) {
                // The latest size and scale, should the compositor have changed its mind meanwhile.
                window_->takeScreen();
                *change = ScreenChange{window_->width(), window_->height(), window_->scale()};
            }
            // The compositor's close, handed on: drawing that waits from now on ends the process.
            if (std::holds_alternative<QuitRequest>(input)) poller_->quitting();
            return input;
        }
        if (poller_->takeQuit()) return QuitRequest{};
        const Instant now = Clock::now();
        if (seat_) {
            seat_->repeat(now);
            if (!inputs_.empty()) continue;
        }
        if (waited && deadline && now >= *deadline) return std::nullopt;

        std::optional<Instant> wake = deadline;
        if (const auto repeat = seat_ ? seat_->repeatDue() : std::nullopt)
            wake = wake ? std::min(*wake, *repeat) : *repeat;
        // Where no input can come and no frame waits for the compositor, what it sends (the
        // buffers' releases, the presentation feedback, a configure, a ping) can wait for the
        // wake-up that ends this wait, the next frame's, if that comes soon: the process then
        // wakes once a frame rather than for each message. A wait that would not sleep watches
        // the socket: reading it regardless would cost a read each turn of a loop that never
        // sleeps.
        const bool heldOver = wake && *wake > now && *wake - now <= kLongestHeldOver && !window_->holdsFrame() &&
                              !(seat_ && seat_->mayDeliver());
        wayland_->wait(wake, heldOver);
        waited = true;
    }
}

void WaylandHost::setCursorVisible(bool visible) {
    if (!seat_) return;
    seat_->setCursorVisible(visible);
    wayland_->flush();
}

void WaylandHost::restore() {
    // The surface goes, and with it the cursor it hid and the idle inhibitor.
    picture_.reset();
    seat_.reset();
    window_.reset();
    inhibit_.reset();
    wl_display_flush(wayland_->display());
    poller_->sayForbiddenWaits();
}

}  // namespace toolbox

extern "C" __attribute__((visibility("default"))) std::unique_ptr<toolbox::Host> toolbox_open_wayland_host(
    const toolbox::StartOptions& options, std::string& cause) {
    return toolbox::WaylandHost::open(options, cause);
}
