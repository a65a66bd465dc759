// One wl_buffer: x8r8g8b8 pixels in a memfd of its own that the compositor maps too, and
// whether the compositor may be reading them.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <memory>

#include "quickdraw/PixmanImage.h"
#include "host/SharedMemory.h"
#include "host/wayland/WaylandHandles.h"

namespace toolbox {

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

}  // namespace toolbox
