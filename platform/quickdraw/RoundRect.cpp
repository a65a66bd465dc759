/*
 * Draws rounded rectangles a pixel row at a time. rowOf() works out which stretch of a row lies
 * inside the shape, and fillSpan() trims it to the surface's width and fills it, while the callers
 * keep to rows the surface has. A frame is the outer shape's row less that of a smaller shape
 * within it.
 */
#include "quickdraw/RoundRect.h"

#include <algorithm>
#include <cmath>

namespace toolbox {

namespace {

struct Span {
    int x1, x2;  // empty when x2 <= x1
};

// The row `y` of `box` with its corners cut along quarter circles of `radius`.
Span rowOf(const pixman_box32_t& box, int radius, int y) {
    if (y < box.y1 || y >= box.y2 || box.x2 <= box.x1) return {0, 0};
    // At most half the shorter side, so that opposite corners cannot overlap; a negative radius,
    // as from a pen wider than the radius, gives square corners.
    radius = std::clamp(radius, 0, std::min(box.x2 - box.x1, box.y2 - box.y1) / 2);
    const int fromEdge = std::min(y - box.y1, box.y2 - 1 - y);
    int inset = 0;
    if (fromEdge < radius) {
        // Measured at the row's middle: with radius 4 the first rows have dy 3.5, 2.5 and 1.5, and
        // insets of 2, 1 and 0.
        const double dy = radius - fromEdge - 0.5;
        inset = static_cast<int>(std::lround(radius - std::sqrt(double(radius) * radius - dy * dy)));
    }
    return {box.x1 + inset, box.x2 - inset};
}

void fillSpan(Surface& target, int x1, int x2, int y, uint32_t pixel) {
    x1 = std::max(x1, 0), x2 = std::min(x2, target.width());
    if (x1 < x2) target.fill({x1, y, x2, y + 1}, pixel);
}

}  // namespace

void fillRoundRect(Surface& target, const pixman_box32_t& box, int radius, uint32_t pixel) {
    for (int y = std::max(box.y1, 0); y < std::min(box.y2, target.height()); ++y) {
        const Span row = rowOf(box, radius, y);
        fillSpan(target, row.x1, row.x2, y, pixel);
    }
}

void frameRoundRect(Surface& target, const pixman_box32_t& box, int radius, int pen, uint32_t pixel) {
    const pixman_box32_t inner{box.x1 + pen, box.y1 + pen, box.x2 - pen, box.y2 - pen};
    for (int y = std::max(box.y1, 0); y < std::min(box.y2, target.height()); ++y) {
        const Span outer = rowOf(box, radius, y);
        const Span hole = rowOf(inner, radius - pen, y);
        // Rows above and below the inner box have no hole, so they are filled right across.
        if (hole.x2 <= hole.x1) {
            fillSpan(target, outer.x1, outer.x2, y, pixel);
            continue;
        }
        fillSpan(target, outer.x1, hole.x1, y, pixel);
        fillSpan(target, hole.x2, outer.x2, y, pixel);
    }
}

}  // namespace toolbox
