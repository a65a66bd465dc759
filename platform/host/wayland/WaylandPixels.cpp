#include "host/wayland/WaylandPixels.h"

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

constexpr pixman_box32_t kNothing{0, 0, 0, 0};

}  // namespace

WaylandPixels::WaylandPixels(WaylandConnection& wayland, int width, int height, uint64_t id)
    : wayland_(wayland), width_(width), height_(height), id_(id) {
    copies_[0] = {std::make_shared<ShmBuffer>(wayland.shm(), width, height), kNothing};
}

pixman_image_t* WaylandPixels::drawable() { return drawable({0, 0, width_, height_}, Drawing::blend); }

pixman_image_t* WaylandPixels::drawable(const pixman_box32_t& area, Drawing drawing) {
    const pixman_box32_t part = intersection(area, {0, 0, width_, height_});
    if (isEmpty(part)) return copies_[current_].buffer->image();
    makeCurrentWritable();
    Copy& current = copies_[current_];
    if (!isEmpty(intersection(current.lacks, part))) {
        // What the drawing replaces need not be copied in first; what it blends with must.
        const auto rest = drawing == Drawing::replace ? outside(current.lacks, part) : std::nullopt;
        if (rest)
            current.lacks = *rest;
        else
            completeCurrent();
    }
    for (size_t i = 0; i < count_; ++i)
        if (i != current_) copies_[i].lacks = hull(copies_[i].lacks, part);
    // Told box by box, and kept as a region only when the boxes do not nest, as a frame's do:
    // the frame path allocates nothing.
    if (unpresented_.empty())
        unpresented_.setRect(part.x1, part.y1, part.x2, part.y2);
    else if (unpresented_.boxes().size() != 1 || !covers(unpresented_.extents(), part))
        unpresented_.unite(Region::fromBox(part));
    return current.buffer->image();
}

pixman_image_t* WaylandPixels::image() const {
    completeCurrent();
    return copies_[current_].buffer->image();
}

const std::shared_ptr<ShmBuffer>& WaylandPixels::latest() {
    completeCurrent();
    return copies_[current_].buffer;
}

void WaylandPixels::presented(std::span<const pixman_box32_t> shown) {
    if (unpresented_.empty()) return;
    for (const auto& box : shown)
        if (covers(box, unpresented_.extents())) {
            unpresented_.clear();
            return;
        }
    Region cut;
    for (const auto& box : shown) cut.unite(Region::fromBox(box));
    unpresented_.subtract(cut);
}

void WaylandPixels::makeCurrentWritable() {
    if (copies_[current_].buffer->writable()) return;
    // The current copy is complete: it was shown.
    auto writable = [this] {
        for (size_t i = 0; i < count_; ++i)
            if (i != current_ && copies_[i].buffer->writable()) return i;
        return kMostCopies;
    };
    size_t next = writable();
    if (next == kMostCopies) {
        // A release may have come without being read yet.
        wayland_.dispatchArrived();
        next = writable();
    }
    const auto fresh = [this](size_t i) {
        copies_[i] = {std::make_shared<ShmBuffer>(wayland_.shm(), width_, height_), {0, 0, width_, height_}};
        return i;
    };
    if (next == kMostCopies && count_ < kUsualCopies) next = fresh(count_++);
    // Every copy is held: the compositor has not read the last ones yet. The drawing waits
    // for a release, since a frame skipped or buffered would not show any sooner from a
    // compositor that is only behind; but not for ever: one that is stopped, or keeps its
    // buffers, must not stop the program's timers and input with it. The wait hears the quit
    // signals, which end the process from here.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (next == kMostCopies && wayland_.waitInDrawing(deadline)) next = writable();
    if (next == kMostCopies) next = writable();
    if (next == kMostCopies) {
        // A buffer let go while the compositor holds it is only destroyed, never written: it
        // shows what it showed, from memory that is no longer ours to change.
        next = fresh(count_ < kMostCopies ? count_++ : (current_ + 1) % count_);
    }
    source_ = current_;
    current_ = next;
}

void WaylandPixels::completeCurrent() const {
    Copy& current = copies_[current_];
    if (isEmpty(current.lacks)) return;
    const auto& b = current.lacks;
    pixman_image_composite32(PIXMAN_OP_SRC, copies_[source_].buffer->image(), nullptr, current.buffer->image(), b.x1,
                             b.y1, 0, 0, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
    current.lacks = kNothing;
}

}  // namespace toolbox
