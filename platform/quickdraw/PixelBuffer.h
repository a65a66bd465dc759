// The memory behind a surface's pixels. A display host makes it in memory the display server
// reads (an MIT-SHM segment, a wl_shm pool), so that a port's pixels reach the screen
// without a copy in the client; otherwise it is plain memory (MemoryPixels).
#pragma once

#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "core/OutOfMemory.h"

namespace toolbox {

class PixelBuffer {
public:
    virtual ~PixelBuffer() = default;

    // The pixels, ready to be drawn into: nothing the display server may still be reading.
    // A host waits here for its last put to complete, or hands out a second buffer that it
    // has brought up to date.
    virtual pixman_image_t* drawable() = 0;
    // How a drawing call treats the pixels already there.
    enum class Drawing {
        replace,  // overwrites each pixel of its area whatever it held (a fill, a copy)
        blend,    // mixes with what is there (text)
    };
    // The same, for drawing into `area` only. A host that keeps more than one copy of the
    // pixels learns here what the others will lack, and what it need not bring up to date
    // before the drawing overwrites it.
    virtual pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) {
        (void)area, (void)drawing;
        return drawable();
    }
    // The pixels as they are, to read or copy from.
    virtual pixman_image_t* image() const = 0;
    // Sets every pixel of `area` to `pixel`: a drawing that replaces it. A host that keeps
    // more than one copy may fill what the copy drawn into lacks of that colour beside it in
    // the same call, which writes the same pixels in fewer, longer rows.
    virtual void fill(const pixman_box32_t& area, uint32_t pixel) {
        pixman_image_t* target = drawable(area, Drawing::replace);
        pixman_fill(pixman_image_get_data(target), pixman_image_get_stride(target) / 4, 32, area.x1, area.y1,
                    area.x2 - area.x1, area.y2 - area.y1, pixel);
    }
};

// Makes pixel buffers, x8r8g8b8, `width` x `height`, of fresh memory: every byte zero, so
// every pixel black. Surfaces rely on it to leave black unwritten (see Surface).
class PixelAllocator {
public:
    virtual ~PixelAllocator() = default;
    virtual std::unique_ptr<PixelBuffer> allocate(int width, int height) = 0;
};

// A buffer of `width` x `height` from `memory`, for `use` ("a window's port"), or the end.
inline std::unique_ptr<PixelBuffer> pixelsOrEnd(PixelAllocator& memory, int width, int height, const char* use) {
    try {
        return memory.allocate(width, height);
    } catch (const std::bad_alloc&) {
        // On the stack: the heap may be what ran out.
        char what[128];
        std::snprintf(what, sizeof what, "make %s of %dx%d pixels", use, width, height);
        outOfMemory(what);
    }
}

}  // namespace toolbox
