/*
 * Turns loose coordinates and lists of boxes into pixman regions, and gives them back as Toolbox
 * rectangles or as a view of pixman's own boxes. Coordinates stay 32-bit throughout; only bounds()
 * narrows them.
 */
#include "quickdraw/Region.h"

#include <algorithm>

namespace toolbox {

namespace {
SInt16 clamp16(int32_t v) { return static_cast<SInt16>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
}  // namespace

void Region::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) {
        clear();
        return;
    }
    pixman_box32_t box{left, top, right, bottom};
    pixman_region32_reset(&region_, &box);
}

Region Region::fromBoxes(std::span<const pixman_box32_t> boxes) {
    Region region;
    // The constructor has already initialised region_, and init_rects sets it up afresh without
    // freeing what it held.
    pixman_region32_fini(&region.region_);
    pixman_region32_init_rects(&region.region_, boxes.data(), static_cast<int>(boxes.size()));
    return region;
}

Rect Region::bounds() const {
    if (empty()) return Rect{0, 0, 0, 0};
    const auto& e = region_.extents;
    // Rect takes y before x; an edge at 40000 comes back as 32767.
    return Rect{clamp16(e.y1), clamp16(e.x1), clamp16(e.y2), clamp16(e.x2)};
}

std::span<const pixman_box32_t> Region::boxes() const {
    int count = 0;
    // The span points into the region's own storage, so it holds only until the region changes or
    // goes.
    const pixman_box32_t* first = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &count);
    return {first, static_cast<size_t>(count)};
}

}  // namespace toolbox
