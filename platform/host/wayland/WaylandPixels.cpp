#include "host/wayland/WaylandPixels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "core/ErrorLine.h"
#include "quickdraw/Box.h"

namespace toolbox {

namespace {

bool meets(const pixman_box32_t& a, const pixman_box32_t& b) { return !isEmpty(intersection(a, b)); }

}  // namespace

void WaylandPixels::Boxes::add(const pixman_box32_t& box) {
    if (isEmpty(box)) return;
    for (size_t i = 0; i < count_; ++i)
        if (covers(boxes_[i], box)) return;
    // Boxes the new one covers go.
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i)
        if (!covers(box, boxes_[i])) boxes_[kept++] = boxes_[i];
    count_ = kept;
    if (count_ == boxes_.size()) {
        for (size_t i = 1; i < count_; ++i) boxes_[0] = hull(boxes_[0], boxes_[i]);
        count_ = 1;
        boxes_[0] = hull(boxes_[0], box);
        return;
    }
    boxes_[count_++] = box;
}

bool WaylandPixels::Boxes::cut(const pixman_box32_t& part) {
    bool clear = true;
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
        pixman_box32_t b = boxes_[i];
        if (covers(part, b)) continue;
        if (meets(b, part)) {
            if (const auto rest = outside(b, part)) {
                b = *rest;
            } else {
                clear = false;
            }
        }
        boxes_[kept++] = b;
    }
    count_ = kept;
    return clear;
}

void WaylandPixels::Boxes::dropMeeting(const pixman_box32_t& part) {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i)
        if (!meets(boxes_[i], part)) boxes_[kept++] = boxes_[i];
    count_ = kept;
}

WaylandPixels::WaylandPixels(WaylandConnection& wayland, int width, int height, uint64_t id)
    : wayland_(wayland), width_(width), height_(height), id_(id) {
    copies_[0].buffer = std::make_shared<ShmBuffer>(wayland.shm(), width, height);
}

pixman_image_t* WaylandPixels::drawable() { return drawable({0, 0, width_, height_}, Drawing::blend); }

pixman_image_t* WaylandPixels::drawable(const pixman_box32_t& area, Drawing drawing) {
    const pixman_box32_t part = intersection(area, {0, 0, width_, height_});
    if (isEmpty(part)) return copies_[current_].buffer->image();
    makeCurrentWritable();
    Copy& current = copies_[current_];
    // What the drawing replaces need not be copied in first; what it blends with must, and so
    // must what is left of a lacking box the drawing only partly covers.
    if (drawing == Drawing::blend || !current.lacks.cut(part)) {
        for (const auto& b : current.lacks.all())
            if (meets(b, part)) copyIn(b);
        current.lacks.dropMeeting(part);
    }
    for (size_t i = 0; i < count_; ++i)
        if (i != current_) copies_[i].lacks.add(part);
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

void WaylandPixels::presentedWhole(std::span<const pixman_box32_t> changed) {
    unpresented_.clear();
    lastWhole_ = true;
    // The picture attached differs from the one attached before only where it changed: a copy
    // that was that one lacks no more than what changed since.
    for (size_t i = 0; i < count_; ++i) {
        Copy& copy = copies_[i];
        if (i == current_ || !copy.exact) continue;
        copy.changed.add(changed);
        copy.lacks = copy.changed;
    }
}

void WaylandPixels::presented(std::span<const pixman_box32_t> shown) {
    lastWhole_ = false;
    for (auto& copy : copies_) copy.exact = false;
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
    copies_[i] = {std::make_shared<ShmBuffer>(wayland_.shm(), width_, height_), {}, {}, false};
    copies_[i].lacks.add({0, 0, width_, height_});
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
    // The copy left is the picture last attached whole, if nothing was drawn since.
    Copy& left = copies_[current_];
    left.exact = lastWhole_ && unpresented_.empty();
    left.changed.clear();
    source_ = current_;
    current_ = next;
    madeCurrent_[current_] = ++currents_;
}

void WaylandPixels::completeCurrent() const {
    Copy& current = copies_[current_];
    for (const auto& b : current.lacks.all()) copyIn(b);
    current.lacks.clear();
}

void WaylandPixels::copyIn(const pixman_box32_t& b) const {
    pixman_image_composite32(PIXMAN_OP_SRC, copies_[source_].buffer->image(), nullptr, copies_[current_].buffer->image(),
                             b.x1, b.y1, 0, 0, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
}

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height) {
    // A pool may not be empty: a buffer of nothing still has a pixel.
    const int columns = std::max(width, 1), rows = std::max(height, 1), stride = columns * 4;
    memory_ = SharedMemory::make(size_t(stride) * size_t(rows));
    if (!memory_) {
        // Out of descriptors, or past the limit on file sizes, is no shortage of memory, and the
        // line says which it is.
        if (errno == EMFILE || errno == ENFILE || errno == EFBIG)
            fatal(std::string("cannot share pixels with the Wayland compositor: ") + std::strerror(errno));
        throw std::bad_alloc();
    }
    // The pool goes as soon as its one buffer is made: the buffer keeps the memory mapped on
    // the compositor's side.
    wl_shm_pool* shared = wl_shm_create_pool(shm, memory_->fd(), int32_t(memory_->size()));
    buffer_.reset(wl_shm_pool_create_buffer(shared, 0, columns, rows, stride, WL_SHM_FORMAT_XRGB8888));
    wl_shm_pool_destroy(shared);
    static constexpr wl_buffer_listener kListener{.release = release};
    wl_buffer_add_listener(buffer_.get(), &kListener, this);
    image_.reset(
        pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<uint32_t*>(memory_->data()), stride));
    if (!image_) throw std::bad_alloc();
}

ShmBuffer::~ShmBuffer() {
    image_.reset();
    // Destroyed even while the compositor shows it: what it shows stays, as long as the
    // memory does not change, and ours is only unmapped.
    buffer_.reset();
}

void ShmBuffer::release(void* buffer, wl_buffer*) { static_cast<ShmBuffer*>(buffer)->held_ = false; }

}  // namespace toolbox
