/*
 * Keeps a port's pixels, bounds and unflushed box in step. Filling draws through a canvas and
 * widens the unflushed box, a covering flush empties it, and a resize replaces the pixels and
 * marks the whole port unflushed.
 */
#include "quickdraw/Port.h"

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

std::unique_ptr<PixelBuffer> portPixels(PixelAllocator& memory, int width, int height, Scale scale) {
    return pixelsOrEnd(memory, scale.deviceCovering(width), scale.deviceCovering(height), "a window's port");
}

}  // namespace

Port::Port(PixelAllocator& memory, int width, int height, Scale scale)
    : memory_(memory),
      scale_(scale),
      pixels_(portPixels(memory, width, height, scale), kWhitePixel),
      bounds_{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)},
      fore_(kBlackPixel),
      back_(kWhitePixel) {}

void Port::fill(const Rect& r, uint32_t pixel) {
    const pixman_box32_t inside = intersection(boxOf(r), boxOf(bounds_));
    if (isEmpty(inside)) return;
    const Canvas drawn = canvas();
    if (!clip_) {
        drawn.fill(inside, pixel);
        unflushed_ = hull(unflushed_, inside);
        return;
    }
    // The unflushed box grows by the parts drawn, not by all of `r`, so a fill outside the clip
    // asks for no flush.
    for (const auto& box : clip_->boxes()) {
        const pixman_box32_t part = intersection(inside, box);
        if (isEmpty(part)) continue;
        drawn.fill(part, pixel);
        unflushed_ = hull(unflushed_, part);
    }
}

void Port::markFlushed(const pixman_box32_t& flushed) {
    // All or nothing: after a partial flush the whole box stays, which can flush pixels twice but
    // misses none.
    if (covers(flushed, unflushed_)) unflushed_ = {0, 0, 0, 0};
}

void Port::resize(int width, int height, Scale scale) {
    // The new surface starts out in the background colour, so what the copy below does not reach
    // needs no fill of its own.
    Surface grown(portPixels(memory_, width, height, scale), back_);
    const pixman_box32_t kept = intersection(pixels_.bounds(), grown.bounds());
    if (scale == scale_ && !isEmpty(kept)) grown.copy(pixels_, kept, 0, 0);
    pixels_ = std::move(grown);
    scale_ = scale;
    // Rect is ordered top, left, bottom, right, so the height comes before the width.
    bounds_ = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    unflushed_ = {0, 0, width, height};
}

}  // namespace toolbox
