#include "quickdraw/Port.h"

#include "quickdraw/Box.h"

namespace toolbox {

Port::Port(PixelAllocator& memory, int width, int height)
    : memory_(memory),
      pixels_(pixelsOrEnd(memory, width, height, "a window's port"), kWhitePixel),
      bounds_{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)},
      fore_(kBlackPixel),
      back_(kWhitePixel) {}

void Port::fill(const Rect& r, uint32_t pixel) {
    const pixman_box32_t inside = intersection(boxOf(r), boxOf(bounds_));
    if (isEmpty(inside)) return;
    if (!clip_) {
        pixels_.fill(inside, pixel);
        unflushed_ = hull(unflushed_, inside);
        return;
    }
    for (const auto& box : clip_->boxes()) {
        const pixman_box32_t part = intersection(inside, box);
        if (isEmpty(part)) continue;
        pixels_.fill(part, pixel);
        unflushed_ = hull(unflushed_, part);
    }
}

void Port::markFlushed(const pixman_box32_t& flushed) {
    if (covers(flushed, unflushed_)) unflushed_ = {0, 0, 0, 0};
}

void Port::resize(int width, int height) {
    Surface grown(pixelsOrEnd(memory_, width, height, "a window's port"), back_);
    const pixman_box32_t kept = intersection({0, 0, bounds_.right, bounds_.bottom}, {0, 0, width, height});
    if (!isEmpty(kept)) grown.copy(pixels_, kept, 0, 0);
    pixels_ = std::move(grown);
    bounds_ = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    unflushed_ = {0, 0, width, height};
}

}  // namespace toolbox
