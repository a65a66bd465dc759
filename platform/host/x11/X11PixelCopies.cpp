#include "host/x11/X11PixelCopies.h"

#include <algorithm>

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

// The memory the copies of one port may take together: a link's delay in flight at 20 frames
// a second at small sizes, two copies of a 4K screen.
constexpr size_t kCopiesBytes = size_t(64) << 20;

size_t mostCopies(int width, int height, uint8_t pixmapDepth) {
    if (!pixmapDepth) return 1;
    const size_t bytes = size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 4;
    return std::max<size_t>(2, kCopiesBytes / bytes);
}

}  // namespace

X11PixelCopies::X11PixelCopies(X11Connection& x, X11PresentState& presents, X11PutState& puts, int width, int height, X11Pixels::Sharing sharing,
                               uint8_t pixmapDepth)
    : x_(x), presents_(presents), puts_(puts), width_(width), height_(height), sharing_(sharing), pixmapDepth_(pixmapDepth),
      pool_(mostCopies(width, height, pixmapDepth), width, height) {
    copies_.reserve(CopyChoice::kMostCopies);
    copies_.push_back(std::make_unique<X11Pixels>(x, presents, puts, width, height, sharing, pixmapDepth, true));
    // A server that would not present them gets one copy.
    if (!copies_.front()->pixmap()) pool_ = CopyChoice(1, width, height);
}

pixman_image_t* X11PixelCopies::drawable() { return drawable({0, 0, width_, height_}, Drawing::blend); }

pixman_image_t* X11PixelCopies::drawable(const pixman_box32_t& area, Drawing) {
    const pixman_box32_t part = intersection(area, {0, 0, width_, height_});
    if (isEmpty(part)) return current().image();
    const size_t was = pool_.current();
    // No copy is made for a server that reads nothing: its requests would only fill the socket.
    // Every copy held, the drawing goes aside (where there are copies to present: puts wait
    // for their completion as X11Pixels says).
    const size_t chosen =
        pool_.choose([&](size_t i) { return i < copies_.size() && copies_[i]->held(); }, !x_.silent())
            .value_or(pool_.count() > 1 || copies_.front()->pixmap() ? drawAside() : was);
    if (chosen != was) {
        // The first copies were checked as they were shared: the rest need no round trip.
        if (chosen != CopyChoice::kAside && chosen == copies_.size())
            copies_.push_back(std::make_unique<X11Pixels>(x_, presents_, puts_, width_, height_, sharing_, pixmapDepth_, false));
        pixman_image_t* into = copy(chosen).drawable();
        for (const auto& b : pool_.lacks(chosen))
            pixman_image_composite32(PIXMAN_OP_SRC, copy(was).image(), nullptr, into, b.x1, b.y1, 0, 0, b.x1, b.y1,
                                     b.x2 - b.x1, b.y2 - b.y1);
        pool_.makeCurrent(chosen);
    }
    pool_.drawn(part);
    return current().drawable();
}

size_t X11PixelCopies::drawAside() {
    if (!aside_) aside_ = std::make_unique<X11Pixels>(x_, presents_, puts_, width_, height_, X11Pixels::Sharing::none, 0, true);
    const X11Pixels* longest = nullptr;
    for (const auto& c : copies_)
        if (c->held() && (!longest || c->presentedAt() < longest->presentedAt())) longest = c.get();
    if (!longest || Clock::now() - longest->presentedAt() <= x_.patience() || !presents_.usable()) return CopyChoice::kAside;
    // A copy held past the patience: the server is asked first. One that stopped reads nothing,
    // and the frames are owed until it answers; one that went on lands the presents it still
    // holds at its next refreshes, and a put sent before them would be painted over by an older
    // frame. Present is taken as silent only where the server answered a while ago (a tenth of
    // the patience: several refreshes) and still holds the copy.
    const auto answered = x_.answered();
    if (answered && *answered > longest->presentedAt() && Clock::now() - *answered > x_.patience() / 10)
        presents_.overdue(longest->lastPresent());
    else if (!answered || *answered <= longest->presentedAt())
        x_.ask();
    return CopyChoice::kAside;
}

}  // namespace toolbox
