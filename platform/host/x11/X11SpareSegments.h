// Shared memory the X server has attached, let go by pixels of a size no longer wanted and kept
// a little while for the next: a storm of resizes takes up the same few segments again, with
// no new memory to fault in and no attach to ask about, instead of making a segment a size.
// A segment is taken again only once the server is done reading it (its last put completed,
// its last present idle), and only for pixels it holds without being far larger.
#pragma once

#include <xcb/shm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/Host.h"
#include "host/SharedMemory.h"

namespace toolbox {

class X11Connection;
class X11PresentState;
class X11PutState;

class X11SpareSegments {
public:
    struct Segment {
        std::unique_ptr<SharedMemory> memory;
        xcb_shm_seg_t id = 0;
        // Attached for the server to write too (a pixmap's), or to read only (a put's).
        bool writable = false;
        // The last put from it and the last present of a pixmap over it; 0 for none.
        uint32_t lastPut = 0, lastPresent = 0;
        Instant given{};
    };
    // Kept at most: as many as the presents a storm keeps in the server's queue at once
    // (their pixmaps go idle only as it comes to them), and no more memory than the copies of
    // one port may take together.
    static constexpr size_t kMostKept = 16;
    static constexpr size_t kMostBytes = size_t(64) << 20;
    // A spare not taken up again within this long is let go: the storm is over.
    static constexpr Clock::duration kKeptFor = std::chrono::milliseconds(250);

    // The size to make a segment of for `bytes`: with room to grow, up to a quarter more.
    static size_t withRoom(size_t bytes);

    // A spare of at least `bytes`, attached as `writable` asks, that the server no longer
    // reads; its memory all zero again.
    std::optional<Segment> take(const X11PresentState& presents, const X11PutState& puts, size_t bytes, bool writable);
    // Kept for a later take; the oldest let go when more are kept than kMostKept.
    void give(X11Connection& x, Segment segment);
    // Lets go of the spares kept past kKeptFor.
    void dropStale(X11Connection& x, Instant now);

private:
    void drop(X11Connection& x, size_t i);

    std::vector<Segment> kept_;
    size_t bytes_ = 0;
};

}  // namespace toolbox
