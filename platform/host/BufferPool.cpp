#include "host/BufferPool.h"

#include <algorithm>
#include <new>

#include "quickdraw/PixmanImage.h"

namespace toolbox {

namespace {

bool meets(const pixman_box32_t& a, const pixman_box32_t& b) { return !isEmpty(intersection(a, b)); }

uint64_t areaOf(const pixman_box32_t& b) { return uint64_t(b.x2 - b.x1) * uint64_t(b.y2 - b.y1); }

// The copy aside: plain memory the display never sees, so always safe to draw into.
class AsideBuffer final : public PoolBuffer {
public:
    AsideBuffer(int width, int height) : image_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {
        if (!image_) throw std::bad_alloc();
    }
    pixman_image_t* image() const override { return image_.get(); }
    bool writable() const override { return true; }
    bool shown() const override { return false; }

private:
    PixmanImage image_;
};

}  // namespace

void BufferPool::Boxes::add(const pixman_box32_t& box) { count_ = addBox(boxes_, count_, box); }

bool BufferPool::Boxes::cut(const pixman_box32_t& part) {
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

void BufferPool::Boxes::dropMeeting(const pixman_box32_t& part) {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i)
        if (!meets(boxes_[i], part)) boxes_[kept++] = boxes_[i];
    count_ = kept;
}

void BufferPool::KnownColours::add(const FilledBox& fill) {
    if (isEmpty(fill.box)) return;
    // Known boxes the new one covers go; past the room, the oldest.
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i)
        if (!covers(fill.box, fills_[i].box)) fills_[kept++] = fills_[i];
    count_ = kept;
    if (count_ == fills_.size()) {
        std::move(fills_.begin() + 1, fills_.end(), fills_.begin());
        --count_;
    }
    fills_[count_++] = fill;
}

void BufferPool::KnownColours::cut(const pixman_box32_t& part) {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
        FilledBox f = fills_[i];
        if (meets(f.box, part)) {
            const auto rest = outside(f.box, part);
            if (!rest || isEmpty(*rest)) continue;
            f.box = *rest;
        }
        fills_[kept++] = f;
    }
    count_ = kept;
}

std::optional<uint32_t> BufferPool::KnownColours::over(const pixman_box32_t& box) const {
    for (size_t i = count_; i-- > 0;)
        if (covers(fills_[i].box, box)) return fills_[i].pixel;
    return std::nullopt;
}

BufferPool::BufferPool(PoolDisplay& display, int width, int height, Limits limits)
    : display_(display), width_(width), height_(height), limits_(limits) {
    limits_.most = std::clamp<size_t>(limits_.most, 1, kMaxBuffers);
    limits_.usual = std::clamp<size_t>(limits_.usual, 1, limits_.most);
    copies_[0].buffer = display_.make(width, height);
}

pixman_image_t* BufferPool::drawable(const pixman_box32_t& area, PixelBuffer::Drawing drawing) {
    const pixman_box32_t part = intersection(area, {0, 0, width_, height_});
    if (isEmpty(part)) return copies_[current_].buffer->image();
    makeCurrentWritable();
    Copy& current = copies_[current_];
    // What the drawing replaces need not be copied in first; what it blends with must, and so
    // must what is left of a lacking box the drawing only partly covers.
    if (drawing == PixelBuffer::Drawing::blend || !current.lacks.cut(part)) {
        for (const auto& b : current.lacks.all())
            if (meets(b, part)) bringIn(b);
        current.lacks.dropMeeting(part);
    }
    known_.cut(part);
    for (size_t i = 0; i < count_; ++i)
        if (i != current_) copies_[i].lacks.add(part);
    if (current_ != kAside && copies_[kAside].buffer) copies_[kAside].lacks.add(part);
    // Kept as boxes, not a region: the frame path allocates nothing.
    unpresented_.add(part);
    return current.buffer->image();
}

void BufferPool::fill(const pixman_box32_t& area, uint32_t pixel) {
    pixman_image_t* image = drawable(area, PixelBuffer::Drawing::replace);
    pixman_box32_t part = intersection(area, {0, 0, width_, height_});
    if (isEmpty(part)) return;
    // A frame's strips lie beside the last frame's, which the buffer taken back into use
    // lacks: each pair in one fill writes its rows once, twice as long, rather than twice.
    // A lacking box only beside the drawing still holds what the latest pixels are known to
    // be there: the drawing cut nothing of it.
    Boxes& lacks = copies_[current_].lacks;
    const auto beside = [&](const pixman_box32_t& b) {
        return (b.y1 == part.y1 && b.y2 == part.y2 && (b.x2 == part.x1 || b.x1 == part.x2)) ||
               (b.x1 == part.x1 && b.x2 == part.x2 && (b.y2 == part.y1 || b.y1 == part.y2));
    };
    for (bool joined = true; joined;) {
        joined = false;
        for (const auto& b : lacks.all()) {
            if (!beside(b) || known_.over(b) != pixel) continue;
            const pixman_box32_t lacked = b;
            broughtUpToDate_.filled += areaOf(lacked);
            broughtUpToDate_.joined += areaOf(lacked);
            part = hull(part, lacked);
            lacks.cut(lacked);
            joined = true;
            break;
        }
    }
    pixman_fill(pixman_image_get_data(image), pixman_image_get_stride(image) / 4, 32, part.x1, part.y1,
                part.x2 - part.x1, part.y2 - part.y1, pixel);
}

pixman_image_t* BufferPool::image() const {
    completeCurrent();
    return copies_[current_].buffer->image();
}

const std::shared_ptr<PoolBuffer>& BufferPool::latest() {
    // A copy free again (or one made past the patience) takes the picture drawn aside.
    if (aside()) makeCurrentWritable();
    if (aside()) {
        static const std::shared_ptr<PoolBuffer> kNone;
        return kNone;
    }
    completeCurrent();
    if (limits_.dropsSurplus) dropSurplus();
    return copies_[current_].buffer;
}

void BufferPool::dropSurplus() {
    const auto now = display_.now();
    for (size_t i = 0; i < count_; ++i) {
        auto& since = freeSince_[i];
        if (i == current_ || i == source_ || !copies_[i].buffer->writable()) {
            since.reset();
        } else if (!since) {
            since = now;
        } else if (now - *since >= kSurplusAfter) {
            // The last copy takes its place: the copies stay those below count_.
            const size_t last = count_ - 1;
            if (i != last) {
                copies_[i] = std::move(copies_[last]);
                madeCurrent_[i] = madeCurrent_[last];
                freeSince_[i] = freeSince_[last];
                if (current_ == last) current_ = i;
                if (source_ == last) source_ = i;
            }
            copies_[last] = {};
            freeSince_[last].reset();
            --count_;
            return;
        }
    }
}

void BufferPool::presentedWhole(std::span<const pixman_box32_t> changed) {
    unpresented_.clear();
    lastWhole_ = true;
    // The picture handed over differs from the one before only where it changed: a copy
    // that was that one lacks no more than what changed since.
    for (size_t i = 0; i < copies_.size(); ++i) {
        Copy& copy = copies_[i];
        if (i == current_ || !copy.exact) continue;
        copy.changed.add(changed);
        copy.lacks = copy.changed;
    }
}

void BufferPool::presentedFills(std::span<const FilledBox> fills) {
    for (const auto& fill : fills) known_.add({intersection(fill.box, {0, 0, width_, height_}), fill.pixel});
}

void BufferPool::presented(std::span<const pixman_box32_t> shown) {
    lastWhole_ = false;
    for (auto& copy : copies_) copy.exact = false;
    // What a shown box cuts off whole goes; a box left in more than one piece stays whole.
    for (const auto& box : shown) unpresented_.cut(box);
}

size_t BufferPool::writableCopy() const {
    for (size_t i = 0; i < count_; ++i)
        if (i != current_ && copies_[i].buffer->writable()) return i;
    return kAside;
}

void BufferPool::renew(size_t i) {
    copies_[i] = {display_.make(width_, height_), {}, {}, false};
    copies_[i].lacks.add({0, 0, width_, height_});
}

void BufferPool::makeCurrentWritable() {
    if (!aside() && copies_[current_].buffer->writable()) return;
    // The current copy is complete: it was shown, or it is the copy aside, completed here
    // because the copy it lacks boxes of may be let go below.
    if (aside()) completeCurrent();
    size_t next = writableCopy();
    if (next != kAside) {
        keepsBuffers_ = false;
        everyOneHeldSince_.reset();
    }
    if (next == kAside && count_ < limits_.usual && display_.mayMake()) {
        renew(count_);
        next = count_++;
    }
    if (next == kAside) next = whileEveryOneIsHeld();
    if (next == current_) return;
    if (next != kAside) heardAtLastCopy_ = display_.heard();
    // The copy left is the picture last handed over whole, if nothing was drawn since.
    Copy& left = copies_[current_];
    left.exact = lastWhole_ && unpresented_.all().empty();
    left.changed.clear();
    source_ = current_;
    current_ = next;
    madeCurrent_[current_] = ++currents_;
}

size_t BufferPool::whileEveryOneIsHeld() {
    // Every copy is held: the display has not read the last ones yet. A slow display gets a
    // while to release one, which a frame skipped or buffered would not show sooner anyway,
    // and meanwhile drawing goes aside and its frames are not handed over. One that stays
    // silent past that (stopped, or keeping buffers it never gives back) gets a fresh copy,
    // brought up to date from the current one, so that frames go on and no buffer it holds is
    // ever written. A display that kept its buffers past that and still answers keeps them:
    // from then on, until it releases one again, a frame gets a fresh copy as soon as the
    // display has said anything since the last one (that it is done with a frame). One that
    // stays silent (stopped) gets the while again: what it is sent piles up unread, each fresh
    // copy with it. A display whose buffers the pool does not let go of is told instead.
    const auto now = display_.now();
    if (!everyOneHeldSince_) everyOneHeldSince_ = now;
    if (!limits_.freshPastPatience) {
        display_.everyOneHeld();
    } else if ((keepsBuffers_ && display_.heard() != heardAtLastCopy_) || now - *everyOneHeldSince_ >= kReleasePatience) {
        keepsBuffers_ = true;
        everyOneHeldSince_ = now;
        if (display_.mayMake())
            if (const size_t fresh = letGoOfOne(); fresh != kAside) return fresh;
    }
    if (!copies_[kAside].buffer) {
        copies_[kAside] = {std::make_shared<AsideBuffer>(width_, height_), {}, {}, false};
        copies_[kAside].lacks.add({0, 0, width_, height_});
    }
    return kAside;
}

size_t BufferPool::letGoOfOne() {
    size_t next = kAside;
    if (count_ < limits_.most) {
        next = count_++;
    } else {
        // With the most held, the one held longest is let go on our side: no longer ours,
        // never written again (the display's side destroys it), and what the display shows
        // of it stays. Of four, the display shows one and the current one is the source: two
        // are left.
        for (size_t i = 0; i < count_; ++i)
            if (i != current_ && !copies_[i].buffer->shown() &&
                (next == kAside || madeCurrent_[i] < madeCurrent_[next]))
                next = i;
        if (next == kAside) return kAside;
    }
    renew(next);
    return next;
}

void BufferPool::completeCurrent() const {
    Copy& current = copies_[current_];
    for (const auto& b : current.lacks.all()) bringIn(b);
    current.lacks.clear();
}

void BufferPool::bringIn(const pixman_box32_t& b) const {
    if (isEmpty(b)) return;
    pixman_image_t* image = copies_[current_].buffer->image();
    if (const auto pixel = known_.over(b)) {
        broughtUpToDate_.filled += areaOf(b);
        pixman_fill(pixman_image_get_data(image), pixman_image_get_stride(image) / 4, 32, b.x1, b.y1, b.x2 - b.x1,
                    b.y2 - b.y1, *pixel);
        return;
    }
    broughtUpToDate_.copied += areaOf(b);
    pixman_image_composite32(PIXMAN_OP_SRC, copies_[source_].buffer->image(), nullptr, image,
                             b.x1, b.y1, 0, 0, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
}

}  // namespace toolbox
