// Which of a few copies of one picture to draw into, for a host that makes and copies its
// buffers itself (the X11 host's pixmaps; the Wayland host's buffers are BufferPool's): the
// display reads a copy presented until it lets go of it, and drawing never goes into one it
// may be reading. The choice keeps, for each copy, what it lacks of the latest picture (what
// was drawn while another was current), so that a copy taken up again is brought up to date
// by those boxes alone; it makes no buffer and knows no protocol: the host says which copies
// the display holds, makes a copy when asked for one, and copies the boxes in.
#pragma once

#include <pixman.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace toolbox {

class CopyChoice {
public:
    // The copies kept at most: enough for the frames of a link's delay in flight at once.
    static constexpr size_t kMostCopies = 8;
    // Besides them, one the display is never given: drawing goes there when it holds every
    // copy, and the frame waits, not the drawing, until one is let go.
    static constexpr size_t kAside = kMostCopies;
    // Up to `most` copies (at least one, at most kMostCopies) of a picture `width` x `height`.
    CopyChoice(size_t most, int width, int height);

    size_t count() const { return count_; }
    size_t current() const { return current_; }
    // `box` of the current copy was drawn into: every other one lacks it.
    void drawn(const pixman_box32_t& box);
    // What copy `i` lacks of the latest picture.
    std::span<const pixman_box32_t> lacks(size_t i) const { return copies_[i].all(); }

    // The copy to draw into, when `held(i)` tells which the display may be reading: the
    // current one while it is not held; else another that is not (the copy aside is never
    // chosen: the host goes there itself when nothing is); else a new one (count()
    // grows by one, and the host makes it: it lacks everything) while fewer than the most
    // are kept and the host `mayGrow`. Nothing when every copy is held.
    template <class Held>
    std::optional<size_t> choose(Held held, bool mayGrow = true) {
        // Drawing aside ends as soon as a copy is free.
        if (current_ != kAside && !held(current_)) return current_;
        for (size_t i = 0; i < count_; ++i)
            if (i != current_ && !held(i)) return i;
        if (count_ == most_ || !mayGrow) return std::nullopt;
        copies_[count_].clear();
        copies_[count_].add(whole_);
        return count_++;
    }
    // Copy `i` (or kAside) is current from now on, brought up to date by the host (what it
    // lacked, copied from the copy current before).
    void makeCurrent(size_t i);

private:
    // A few boxes, kept without allocating; past their room, their hull.
    class Boxes {
    public:
        void add(const pixman_box32_t& box);
        void clear() { count_ = 0; }
        std::span<const pixman_box32_t> all() const { return {boxes_.data(), count_}; }

    private:
        std::array<pixman_box32_t, 16> boxes_{};
        size_t count_ = 0;
    };

    std::array<Boxes, kMostCopies + 1> copies_{};
    size_t most_;
    size_t count_ = 1;
    size_t current_ = 0;
    pixman_box32_t whole_;
};

}  // namespace toolbox
