// Arithmetic on pixman's boxes (x1, y1 inclusive; x2, y2 exclusive).
#pragma once

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>

#include "ToolboxTypes.h"

namespace toolbox {

// A box all of one pixel.
struct FilledBox {
    pixman_box32_t box;
    uint32_t pixel;
};

// Boxes turned inside out count as empty too, which is what intersection gives for boxes that lie
// apart.
inline bool isEmpty(const pixman_box32_t& b) { return b.x2 <= b.x1 || b.y2 <= b.y1; }

inline bool sameBox(const pixman_box32_t& a, const pixman_box32_t& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Does not tidy its result: spans 0 to 10 and 20 to 30 give x1 = 20 and x2 = 10. Test it with
// isEmpty before using its edges.
inline pixman_box32_t intersection(const pixman_box32_t& a, const pixman_box32_t& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// The smallest box holding both.
inline pixman_box32_t hull(const pixman_box32_t& a, const pixman_box32_t& b) {
    // Without this, an empty box at 0, 0 would stretch the hull to the origin; Port starts its
    // unflushed box that way.
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

inline bool covers(const pixman_box32_t& outer, const pixman_box32_t& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

inline bool contains(const pixman_box32_t& b, int x, int y) { return x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2; }

// What of `from` lies outside `cut`, when that is one box (maybe empty); nothing when it is
// more than one.
inline std::optional<pixman_box32_t> outside(const pixman_box32_t& from, const pixman_box32_t& cut) {
    if (isEmpty(intersection(from, cut))) return from;
    if (covers(cut, from)) return pixman_box32_t{0, 0, 0, 0};
    // One box is left when the cut spans `from` fully in one direction and passes one of its edges
    // in the other. With `from` 0 to 10 both ways, a cut over all rows from x = 6 to 12 leaves x 0
    // to 6. A cut across the middle leaves two boxes and a cut corner leaves an L, so both end at
    // nullopt.
    const bool allRows = cut.y1 <= from.y1 && cut.y2 >= from.y2;
    const bool allColumns = cut.x1 <= from.x1 && cut.x2 >= from.x2;
    if (allRows && cut.x1 <= from.x1) return pixman_box32_t{cut.x2, from.y1, from.x2, from.y2};
    if (allRows && cut.x2 >= from.x2) return pixman_box32_t{from.x1, from.y1, cut.x1, from.y2};
    if (allColumns && cut.y1 <= from.y1) return pixman_box32_t{from.x1, cut.y2, from.x2, from.y2};
    if (allColumns && cut.y2 >= from.y2) return pixman_box32_t{from.x1, from.y1, from.x2, cut.y1};
    return std::nullopt;
}

// Adds `box` to the first `count` of `boxes`, a few boxes kept without allocating, and returns
// how many there are then: none that another covers, and past their room their hull. They
// stand for no less than was added.
inline size_t addBox(std::span<pixman_box32_t> boxes, size_t count, const pixman_box32_t& box) {
    if (isEmpty(box)) return count;
    for (size_t i = 0; i < count; ++i)
        if (covers(boxes[i], box)) return count;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (!covers(box, boxes[i])) boxes[kept++] = boxes[i];
    if (kept == boxes.size()) {
        for (size_t i = 1; i < kept; ++i) boxes[0] = hull(boxes[0], boxes[i]);
        boxes[0] = hull(boxes[0], box);
        return 1;
    }
    boxes[kept] = box;
    return kept + 1;
}

inline pixman_box32_t boxOf(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A negative `by` grows the box; one too large for it gives an empty box.
inline pixman_box32_t inset(const pixman_box32_t& b, int by) { return {b.x1 + by, b.y1 + by, b.x2 - by, b.y2 - by}; }

}  // namespace toolbox
