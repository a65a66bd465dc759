#include "host/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace toolbox {

namespace {

// The pool goes as soon as its one buffer is made: the buffer keeps the memory mapped on the
// compositor's side, as the descriptor is no longer needed on ours.
struct Pool {
    int fd = -1;
    ~Pool() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height) {
    // A pool may not be empty: a buffer of nothing still has a pixel.
    const int columns = std::max(width, 1), rows = std::max(height, 1), stride = columns * 4;
    size_ = size_t(stride) * size_t(rows);
    Pool pool{memfd_create("barslide-pixels", MFD_CLOEXEC)};
    if (pool.fd < 0 || ftruncate(pool.fd, off_t(size_)) != 0) throw std::bad_alloc();
    memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, pool.fd, 0);
    if (memory_ == MAP_FAILED) {
        memory_ = nullptr;
        throw std::bad_alloc();
    }
    wl_shm_pool* shared = wl_shm_create_pool(shm, pool.fd, int32_t(size_));
    buffer_.reset(wl_shm_pool_create_buffer(shared, 0, columns, rows, stride, WL_SHM_FORMAT_XRGB8888));
    wl_shm_pool_destroy(shared);
    static constexpr wl_buffer_listener kListener{.release = release};
    wl_buffer_add_listener(buffer_.get(), &kListener, this);
    image_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<uint32_t*>(memory_), stride));
    if (!image_) {
        munmap(memory_, size_);
        throw std::bad_alloc();
    }
}

ShmBuffer::~ShmBuffer() {
    image_.reset();
    // Destroyed even while the compositor shows it: what it shows stays, as long as the
    // memory does not change, and ours is only unmapped.
    buffer_.reset();
    munmap(memory_, size_);
}

void ShmBuffer::release(void* buffer, wl_buffer*) { static_cast<ShmBuffer*>(buffer)->held_ = false; }

}  // namespace toolbox
