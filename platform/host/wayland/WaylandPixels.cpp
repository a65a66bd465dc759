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

size_t WaylandPixels::writableCopy() const {
    for (size_t i = 0; i < count_; ++i)
        if (i != current_ && copies_[i].buffer->writable()) return i;
    return kMostCopies;
}

void WaylandPixels::renew(size_t i) {
    copies_[i] = {std::make_shared<ShmBuffer>(wayland_.shm(), width_, height_), {0, 0, width_, height_}};
}

void WaylandPixels::makeCurrentWritable() {
    if (copies_[current_].buffer->writable()) return;
    // The current copy is complete: it was shown.
    size_t next = writableCopy();
    if (next == kMostCopies && count_ < kUsualCopies) {
        renew(count_);
        next = count_++;
    }
    // Every copy is held: the compositor has not read the last ones yet. A slow compositor
    // gets a while to release one, which a frame skipped or buffered would not show sooner
    // anyway; one that stays silent past that (stopped, or keeping buffers it never gives
    // back) gets a fresh copy, brought up to date from the current one, so that frames go
    // on and no buffer it holds is ever written. With all four held, the one held longest is
    // let go on our side: its wl_buffer is destroyed and its memory unmapped, never written
    // again, and what the compositor shows of it stays. The wait hears the quit signals.
    if (next == kMostCopies &&
        !wayland_.waitInDrawing([&] { return (next = writableCopy()) != kMostCopies; },
                                std::chrono::steady_clock::now() + kReleasePatience)) {
        if (count_ < kMostCopies) {
            next = count_++;
        } else {
            // Of the four, the surface shows one and the current one is the source: two are left.
            for (size_t i = 0; i < count_; ++i)
                if (i != current_ && !copies_[i].buffer->shown() &&
                    (next == kMostCopies || madeCurrent_[i] < madeCurrent_[next]))
                    next = i;
        }
        renew(next);
    }
    source_ = current_;
    current_ = next;
    madeCurrent_[current_] = ++currents_;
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
