#include "host/x11/X11PixelCopies.h"

#include <algorithm>

#include "host/Poller.h"

namespace toolbox {

namespace {

// The memory the buffers of one port may take together: a link's delay in flight at 20 frames
// a second at small sizes, two buffers of a 4K screen.
constexpr size_t kBuffersBytes = size_t(64) << 20;

}  // namespace

size_t X11PixelCopies::mostBuffers(int width, int height) {
    const size_t bytes = size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 4;
    return std::clamp<size_t>(kBuffersBytes / bytes, 2, BufferPool::kMaxBuffers);
}

X11PixelCopies::X11PixelCopies(X11Connection& x, X11PresentState& presents, X11PutState& puts, int width, int height,
                               X11Pixels::Sharing sharing, uint8_t pixmapDepth)
    : x_(x), buffers_(x, presents, puts, sharing, pixmapDepth),
      pool_(buffers_, width, height, {mostBuffers(width, height), mostBuffers(width, height), false, true}) {}

std::shared_ptr<PoolBuffer> X11PixelCopies::Buffers::make(int width, int height) {
    // The first is checked as the pixels are made, outside drawing; the rest need no round
    // trip, and come inside it.
    auto made = std::make_shared<X11Pixels>(x_, presents_, puts_, width, height, sharing_, pixmapDepth_, first_);
    // A server that cannot reach our memory (another machine, another namespace) is sent the
    // pixels instead, from now on.
    if (first_) sharing_ = made->sharing();
    first_ = false;
    std::erase_if(made_, [](const auto& m) { return m.expired(); });
    made_.push_back(made);
    return made;
}

void X11PixelCopies::Buffers::follow() {
    for (const auto& m : made_)
        if (const auto buffer = m.lock()) buffer->follow();
}

void X11PixelCopies::Buffers::everyOneHeld() {
    std::shared_ptr<X11Pixels> longest;
    for (const auto& m : made_)
        if (auto buffer = m.lock(); buffer && buffer->held() && (!longest || buffer->sentAt() < longest->sentAt()))
            longest = std::move(buffer);
    if (!longest || Clock::now() - longest->sentAt() <= x_.patience()) return;
    const bool present = longest->presentHeld();
    if (present ? !presents_.usable() : !puts_.usable()) return;
    // A buffer held past the patience: the server is asked first. One that stopped reads
    // nothing, and the frames are owed until it answers; one that went on lands the presents it
    // still holds at its next refreshes, and a put sent before them would be painted over by
    // an older frame. The way it held the buffer is taken as silent (and the buffers move to
    // memory shared another way, X11Pixels::follow) only where the server answered a while
    // ago (a tenth of the patience: several refreshes) and still holds it.
    const auto answered = x_.answered();
    if (answered && *answered > longest->sentAt() && Clock::now() - *answered > x_.patience() / 10) {
        if (present)
            presents_.overdue(longest->lastPresent());
        else
            puts_.overdue(longest->lastPut());
    } else if (!answered || *answered <= longest->sentAt()) {
        x_.ask();
    }
}

pixman_image_t* X11PixelCopies::drawable() { return drawable({0, 0, width(), height()}, Drawing::blend); }

pixman_image_t* X11PixelCopies::drawable(const pixman_box32_t& area, Drawing drawing) {
    // A buffer the server holds is not drawn into, and none is waited for.
    Poller::NoWaits noWaits(x_.poller());
    buffers_.follow();
    return pool_.drawable(area, drawing);
}

X11Pixels* X11PixelCopies::latest() {
    Poller::NoWaits noWaits(x_.poller());
    buffers_.follow();
    return static_cast<X11Pixels*>(pool_.latest().get());
}

}  // namespace toolbox
