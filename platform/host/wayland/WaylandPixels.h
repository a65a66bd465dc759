// A port's pixels on Wayland: the wl_buffer that holds them, and as many more as the compositor
// makes necessary. A buffer the compositor may still read is never drawn into: drawing moves
// to another one, which is first brought up to date by copying only what changed since it was
// last current, and nothing that the drawing is about to overwrite anyway. What changed is
// what was drawn since, or, while every present attaches the whole picture, only what those
// presents changed (a frame paints its old band black and its bars white, and changes only
// their edges).
#pragma once

#include <pixman.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/SharedMemory.h"
#include "host/wayland/WaylandConnection.h"
#include "host/wayland/WaylandHandles.h"
#include "quickdraw/PixelBuffer.h"
#include "quickdraw/PixmanImage.h"
#include "quickdraw/Region.h"

namespace toolbox {

// One wl_buffer: x8r8g8b8 pixels in a memfd of its own that the compositor maps too, and
// whether the compositor may be reading them.
class ShmBuffer {
public:
    // Throws std::bad_alloc when the memory cannot be had; ends the process with one line when
    // no descriptor can be had for it.
    ShmBuffer(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* get() const { return buffer_.get(); }
    pixman_image_t* image() const { return image_.get(); }
    int width() const { return pixman_image_get_width(image_.get()); }
    int height() const { return pixman_image_get_height(image_.get()); }

    // Attached to the surface; committed, the compositor reads it until it releases it. A
    // buffer replaced before its commit was never the compositor's.
    void attach() { shown_ = true; }
    void committed() { held_ = true; }
    // Another buffer took its place on the surface; the compositor still holds it until release.
    void replaced() { shown_ = false; }
    // Safe to draw into: the compositor has let go of it, and the surface does not show it
    // (what the surface shows is also what a new picture is completed from).
    bool writable() const { return !held_ && !shown_; }
    bool shown() const { return shown_; }

private:
    static void release(void* buffer, wl_buffer*);

    std::unique_ptr<SharedMemory> memory_;
    WlBuffer buffer_;
    PixmanImage image_;
    bool held_ = false;
    bool shown_ = false;
};

class WaylandPixels final : public PixelBuffer {
public:
    // `id` tells this buffer from every other one the host made, past or present.
    WaylandPixels(WaylandConnection& wayland, int width, int height, uint64_t id);

    pixman_image_t* drawable() override;
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) override;
    pixman_image_t* image() const override;

    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t id() const { return id_; }

    // The buffer that holds the latest pixels, complete, to be attached to the surface.
    const std::shared_ptr<ShmBuffer>& latest();
    // What was drawn here and has not reached the screen since.
    const Region& unpresented() const { return unpresented_; }
    // `shown` of it has now reached the screen; or all of it, attached as the whole picture,
    // where it differs from the picture shown before only in `changed`.
    void presented(std::span<const pixman_box32_t> shown);
    void presentedWhole(std::span<const pixman_box32_t> changed);

private:
    // A few boxes, kept without allocating; past its room, their hull.
    class Boxes {
    public:
        void add(const pixman_box32_t& box);
        void add(std::span<const pixman_box32_t> boxes) {
            for (const auto& b : boxes) add(b);
        }
        void clear() { count_ = 0; }
        std::span<pixman_box32_t> all() { return {boxes_.data(), count_}; }
        // Takes out what `part` covers whole or cuts to a box; the rest that meets it stays.
        // True when none of the rest meets `part`.
        bool cut(const pixman_box32_t& part);
        void dropMeeting(const pixman_box32_t& part);

    private:
        std::array<pixman_box32_t, 32> boxes_{};
        size_t count_ = 0;
    };
    struct Copy {
        std::shared_ptr<ShmBuffer> buffer;
        // What this copy lacks of the latest pixels: drawn into another one since it was
        // current. For the current copy, what is still to be copied in.
        Boxes lacks;
        // What it lacks of the picture last attached whole, while `exact`: what the presents
        // since changed. It was that picture when it last stopped being current.
        Boxes changed;
        bool exact = false;
    };
    // The compositor may keep one buffer on screen and another until it has read its
    // successor; a third covers a slow release. Past that, drawing waits for a release, but
    // not for ever: past kReleasePatience a fourth copy is made, and once that one is held
    // too, the longest held one is let go (see makeCurrentWritable).
    static constexpr size_t kUsualCopies = 3, kMostCopies = 4;
    static constexpr std::chrono::milliseconds kReleasePatience{1000};

    void makeCurrentWritable();
    // The copy to draw into next, other than the current one: kMostCopies when none is free.
    size_t writableCopy() const;
    // A fresh buffer in copy `i`, which lacks everything.
    void renew(size_t i);
    // A fresh copy when every one is held: a fourth, or one in place of the one held longest.
    size_t letGoOfOne();
    void completeCurrent() const;
    // Copies `box` from the source copy into the current one.
    void copyIn(const pixman_box32_t& box) const;

    WaylandConnection& wayland_;
    int width_, height_;
    uint64_t id_;
    // Copies are made as they are needed; the first one at once.
    mutable std::array<Copy, kMostCopies> copies_;
    size_t count_ = 1;
    size_t current_ = 0;
    // Where the current copy's missing pixels are copied from: the copy current before it.
    size_t source_ = 0;
    Region unpresented_;
    // The last present was of the whole picture, and nothing of it since went unpresented.
    bool lastWhole_ = false;
    // When each copy was last made current: the one made current longest ago is the one the
    // compositor has held longest.
    std::array<uint64_t, kMostCopies> madeCurrent_{};
    uint64_t currents_ = 0;
    // The compositor kept every copy past kReleasePatience, and has released none since.
    bool keepsBuffers_ = false;
    // WaylandConnection::heard() when the last copy was made current.
    uint64_t heardAtLastCopy_ = 0;
};

}  // namespace toolbox
