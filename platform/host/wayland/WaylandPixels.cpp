#include "host/wayland/WaylandPixels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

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
