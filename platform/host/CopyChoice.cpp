#include "host/CopyChoice.h"

#include <algorithm>

#include "quickdraw/Box.h"

namespace toolbox {

CopyChoice::CopyChoice(size_t most, int width, int height)
    : most_(std::clamp<size_t>(most, 1, kMostCopies)), whole_{0, 0, width, height} {
    copies_[kAside].add(whole_);
}

void CopyChoice::Boxes::add(const pixman_box32_t& box) {
    if (isEmpty(box)) return;
    for (size_t i = 0; i < count_; ++i)
        if (covers(boxes_[i], box)) return;
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i)
        if (!covers(box, boxes_[i])) boxes_[kept++] = boxes_[i];
    count_ = kept;
    if (count_ == boxes_.size()) {
        for (size_t i = 1; i < count_; ++i) boxes_[0] = hull(boxes_[0], boxes_[i]);
        boxes_[0] = hull(boxes_[0], box);
        count_ = 1;
        return;
    }
    boxes_[count_++] = box;
}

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
