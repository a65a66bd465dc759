#include "host/x11/X11Pixels.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <new>

namespace toolbox {

X11Pixels::X11Pixels(X11Connection& x, int width, int height, Sharing sharing)
    : x_(x), size_(size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 4) {
    if (sharing == Sharing::none || !share(sharing)) {
        memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory_ == MAP_FAILED) throw std::bad_alloc();
    }
    image_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<uint32_t*>(memory_),
                                          width * 4));
    if (!image_) throw std::bad_alloc();
}

bool X11Pixels::share(Sharing sharing) {
    xcb_connection_t* c = x_.get();
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    if (sharing == Sharing::fd) {
        auto shared = SharedMemory::make(size_);
        if (!shared) return false;
        // xcb closes the descriptor it is given once it is sent.
        const int sent = fcntl(shared->fd(), F_DUPFD_CLOEXEC, 0);
        if (sent < 0) return false;
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment, sent, 1)));
        if (error) return false;
        memory_ = shared->data();
        memfd_ = std::move(shared);
    } else {
        const int id = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
        if (id < 0) return false;
        memory_ = shmat(id, nullptr, 0);
        XcbReply<xcb_generic_error_t> error;
        if (memory_ != reinterpret_cast<void*>(-1))
            error.reset(xcb_request_check(c, xcb_shm_attach_checked(c, segment, uint32_t(id), 1)));
        // Gone as soon as both sides let go of it, even if the process is killed.
        shmctl(id, IPC_RMID, nullptr);
        if (memory_ == reinterpret_cast<void*>(-1) || error) {
            if (memory_ != reinterpret_cast<void*>(-1)) shmdt(memory_);
            memory_ = nullptr;
            return false;
        }
        sysv_ = true;
    }
    segment_ = segment;
    return true;
}

X11Pixels::~X11Pixels() {
    image_.reset();
    if (segment_) xcb_shm_detach(x_.get(), segment_);
    if (sysv_)
        shmdt(memory_);
    else if (!memfd_)
        munmap(memory_, size_);
}

pixman_image_t* X11Pixels::drawable() {
    if (segment_) x_.awaitCompletion(lastPut_);
    return image_.get();
}

}  // namespace toolbox
