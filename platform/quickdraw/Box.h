// Arithmetic on pixman's boxes (x1, y1 inclusive; x2, y2 exclusive).
#pragma once

#include <pixman.h>

#include <algorithm>

#include "MacTypes.h"

namespace toolbox {

inline bool isEmpty(const pixman_box32_t& b) { return b.x2 <= b.x1 || b.y2 <= b.y1; }

inline pixman_box32_t intersection(const pixman_box32_t& a, const pixman_box32_t& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// The smallest box holding both.
inline pixman_box32_t hull(const pixman_box32_t& a, const pixman_box32_t& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

inline bool covers(const pixman_box32_t& outer, const pixman_box32_t& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

inline bool contains(const pixman_box32_t& b, int x, int y) { return x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2; }

inline pixman_box32_t boxOf(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

inline pixman_box32_t inset(const pixman_box32_t& b, int by) { return {b.x1 + by, b.y1 + by, b.x2 - by, b.y2 - by}; }

}  // namespace toolbox
