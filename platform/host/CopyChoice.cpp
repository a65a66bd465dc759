/*
 * Keeps, per copy, the boxes it missed: each drawing goes on the other copies' lists, and taking a
 * copy up empties its list, so lacks() must be read before makeCurrent().
 */
#include "host/CopyChoice.h"

#include <algorithm>

#include "quickdraw/Box.h"

namespace toolbox {

CopyChoice::CopyChoice(size_t most, int width, int height)
    : most_(std::clamp<size_t>(most, 1, kMostCopies)), whole_{0, 0, width, height} {
    // Copy 0 starts current and lacks nothing.
    copies_[kAside].add(whole_);
}

void CopyChoice::Boxes::add(const pixman_box32_t& box) { count_ = addBox(boxes_, count_, box); }

void CopyChoice::drawn(const pixman_box32_t& box) {
    const pixman_box32_t inside = intersection(box, whole_);
    for (size_t i = 0; i < count_; ++i)
        if (i != current_) copies_[i].add(inside);
    if (current_ != kAside) copies_[kAside].add(inside);
}

void CopyChoice::makeCurrent(size_t i) {
    copies_[i].clear();
    current_ = i;
}

}  // namespace toolbox
