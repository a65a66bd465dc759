// A port's pixels in buffers a display reads, as many as the display makes necessary (four at
// most, or as many as a memory bound allows). A buffer the display may still be reading is never drawn into: drawing moves to
// another one, which is first brought up to date by copying only what changed since it was
// last current, and nothing that the drawing is about to overwrite anyway. What changed is
// what was drawn since, or, while every present hands over the whole picture, only what those
// presents changed (a frame paints its old band black and its bars white, and changes only
// their edges). Drawing never waits for the display: while it holds every buffer, drawing goes
// aside, into plain memory it is never given, and the frames are not handed over (they are
// skipped, their boxes still owed) until a buffer is free again, which then takes the picture
// drawn aside. A display that holds every buffer past the patience gets a fresh one and, with
// the most held, the one it has held longest is let go; or, for a display whose buffers cannot
// be let go of one by one, it is told, and lets go of them its own way. Where a present told the colour of a box
// (all one pixel), a buffer that lacks it is filled, which reads nothing, rather than copied.
#pragma once

#include <pixman.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "quickdraw/Box.h"
#include "quickdraw/PixelBuffer.h"

namespace toolbox {

// One buffer of pixels the display reads, as the pool sees it.
class PoolBuffer {
public:
    virtual ~PoolBuffer() = default;
    virtual pixman_image_t* image() const = 0;
    // Safe to draw into: the display has let go of it, and does not show it.
    virtual bool writable() const = 0;
    // The display shows it: what a new picture is completed from, never let go. A display that
    // copies what it is handed (an X server's presents and puts) shows none.
    virtual bool shown() const = 0;
};

// What the pool asks of the display.
class PoolDisplay {
public:
    using Instant = std::chrono::steady_clock::time_point;
    // A fresh buffer, every pixel black; throws std::bad_alloc when the memory cannot be had.
    virtual std::shared_ptr<PoolBuffer> make(int width, int height) = 0;
    // The display's clock, which the patience is measured by.
    virtual Instant now() const = 0;
    // How many messages the display has sent so far: one that sends none is not running.
    virtual uint64_t heard() const = 0;
    // A fresh buffer may be asked for now: not while the display reads nothing, where what
    // making one sends would only pile up.
    virtual bool mayMake() const { return true; }
    // Drawing goes aside, the display holding every buffer, for a pool that does not let go of
    // them itself (Limits::freshPastPatience false): the display may find it has held one too
    // long and let go of it, its own way.
    virtual void everyOneHeld() {}

protected:
    ~PoolDisplay() = default;
};

// How many buffers a pool makes, and what it does past them.
struct PoolLimits {
    // Made as the display holds every other one; past them, drawing goes aside. The
    // display may keep one buffer on screen and another until it has read its successor;
    // a third covers a slow release.
    size_t usual = 3;
    // At most, `usual` to BufferPool::kMaxBuffers.
    size_t most = 4;
    // Past kReleasePatience with every buffer held, one more is made, and once those are
    // all held, the one held longest is let go (see letGoOfOne). Otherwise the display is
    // told (PoolDisplay::everyOneHeld) and drawing stays aside until it lets go of one.
    bool freshPastPatience = true;
    // A buffer free and unused past kSurplusAfter goes (see dropSurplus).
    bool dropsSurplus = false;
};

class BufferPool {
public:
    // The buffers a pool may have at most, whatever the display.
    static constexpr size_t kMaxBuffers = 8;
    using Limits = PoolLimits;

    BufferPool(PoolDisplay& display, int width, int height, Limits limits = {});

    int width() const { return width_; }
    int height() const { return height_; }
    // A buffer to draw into `area` of, as PixelBuffer::drawable.
    pixman_image_t* drawable(const pixman_box32_t& area, PixelBuffer::Drawing drawing);
    // Fills `area` with `pixel`, as a drawing that replaces it (PixelBuffer::fill); a box
    // the buffer drawn into lacks beside it, with the same rows or columns, that the latest
    // pixels are known to be `pixel` in is filled in the same call.
    void fill(const pixman_box32_t& area, uint32_t pixel);
    // The latest pixels, complete.
    pixman_image_t* image() const;
    // The buffer that holds them, to be handed to the display; null while the display holds
    // every buffer and the latest pixels are aside (the frame is skipped).
    const std::shared_ptr<PoolBuffer>& latest();
    // What was drawn here and has not reached the screen since: these boxes, or more.
    std::span<const pixman_box32_t> unpresented() const { return unpresented_.all(); }
    // `shown` of it has now reached the screen; or all of it, handed over as the whole
    // picture, where it differs from the picture shown before only in `changed`.
    void presented(std::span<const pixman_box32_t> shown);
    void presentedWhole(std::span<const pixman_box32_t> changed);
    // The latest pixels are each fill's pixel all over its box, as a present of them said: a
    // buffer that lacks a box inside one of them gets it by a fill.
    void presentedFills(std::span<const FilledBox> fills);
    // The pixels reused buffers were brought up to date with so far: filled, and copied; of
    // those filled, the ones filled along with a drawing's fill beside them.
    struct BroughtUpToDate {
        uint64_t filled = 0, copied = 0, joined = 0;
    };
    BroughtUpToDate broughtUpToDate() const { return broughtUpToDate_; }
    // The buffers alive that the display reads.
    size_t buffers() const { return count_; }
    // The latest pixels are aside: the display holds every buffer.
    bool aside() const { return current_ == kAside; }

    // The copy drawn into while the display holds every other one: plain memory, made the
    // first time it is needed.
    static constexpr size_t kAside = kMaxBuffers;
    static constexpr std::chrono::milliseconds kReleasePatience{1000};
    // A buffer the display let go of and the frames have not taken up again for this long is
    // more than they need (a storm of resizes or a slow stretch made it), and goes.
    static constexpr std::chrono::milliseconds kSurplusAfter{250};

private:
    // A few boxes, kept without allocating; past its room, their hull. What they stand for
    // may be less than they cover, never more.
    class Boxes {
    public:
        void add(const pixman_box32_t& box);
        void add(std::span<const pixman_box32_t> boxes) {
            for (const auto& b : boxes) add(b);
        }
        void clear() { count_ = 0; }
        std::span<pixman_box32_t> all() { return {boxes_.data(), count_}; }
        std::span<const pixman_box32_t> all() const { return {boxes_.data(), count_}; }
        // Takes out what `part` covers whole or cuts to a box; the rest that meets it stays.
        // True when none of the rest meets `part`.
        bool cut(const pixman_box32_t& part);
        void dropMeeting(const pixman_box32_t& part);

    private:
        std::array<pixman_box32_t, 32> boxes_{};
        size_t count_ = 0;
    };
    // Boxes the latest pixels are known to be one colour in, a present's fills, the newest
    // last; kept without allocating, the oldest going first past their room (a buffer that
    // lacks one of those is copied). Each holds until something is drawn into it.
    class KnownColours {
    public:
        void add(const FilledBox& fill);
        // What is drawn into `part` is no longer known: a known box it cuts to a box keeps
        // the rest, one it cuts into more goes.
        void cut(const pixman_box32_t& part);
        std::optional<uint32_t> over(const pixman_box32_t& box) const;

    private:
        std::array<FilledBox, 64> fills_{};
        size_t count_ = 0;
    };
    struct Copy {
        std::shared_ptr<PoolBuffer> buffer;
        // What this copy lacks of the latest pixels: drawn into another one since it was
        // current. For the current copy, what is still to be copied in.
        Boxes lacks;
        // What it lacks of the picture last handed over whole, while `exact`: what the
        // presents since changed. It was that picture when it last stopped being current.
        Boxes changed;
        bool exact = false;
    };

    void makeCurrentWritable();
    // The copy to draw into next, other than the current one: kAside when none is free.
    size_t writableCopy() const;
    // The copy to draw into when the display holds every buffer: a fresh one past the
    // patience, else the copy aside.
    size_t whileEveryOneIsHeld();
    // A fresh buffer in copy `i`, which lacks everything.
    void renew(size_t i);
    // A fresh copy when every one is held: a fourth, or one in place of the one held longest.
    size_t letGoOfOne();
    // One buffer free and unused past kSurplusAfter goes, if there is one.
    void dropSurplus();
    void completeCurrent() const;
    // Brings `box` of the current copy up to date: a fill of its known colour, else a copy
    // from the source copy.
    void bringIn(const pixman_box32_t& box) const;

    PoolDisplay& display_;
    int width_, height_;
    Limits limits_;
    // Copies are made as they are needed; the first one at once. The last is the copy aside.
    mutable std::array<Copy, kMaxBuffers + 1> copies_;
    size_t count_ = 1;
    size_t current_ = 0;
    // Where the current copy's missing pixels are copied from: the copy current before it.
    size_t source_ = 0;
    Boxes unpresented_;
    KnownColours known_;
    mutable BroughtUpToDate broughtUpToDate_;
    // The last present was of the whole picture, and nothing of it since went unpresented.
    bool lastWhole_ = false;
    // When each copy was last made current: the one made current longest ago is the one the
    // display has held longest.
    std::array<uint64_t, kMaxBuffers + 1> madeCurrent_{};
    uint64_t currents_ = 0;
    // The display kept every copy past kReleasePatience, and has released none since.
    bool keepsBuffers_ = false;
    // Since when the display has held every copy, if it does: when the patience began.
    std::optional<PoolDisplay::Instant> everyOneHeldSince_;
    // PoolDisplay::heard() when the last copy was made current.
    uint64_t heardAtLastCopy_ = 0;
    // Since when each copy has been free and not current, as the presents found it.
    std::array<std::optional<PoolDisplay::Instant>, kMaxBuffers + 1> freeSince_{};
};

}  // namespace toolbox
