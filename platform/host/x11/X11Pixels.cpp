#include "host/x11/X11Pixels.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <new>

namespace toolbox {

X11Pixels::X11Pixels(X11Connection& x, X11PresentState& presents, X11PutState& puts, int width, int height,
                     Sharing sharing, uint8_t pixmapDepth, bool checked)
    : x_(x), presents_(presents), puts_(puts), width_(width), height_(height), sharing_(sharing), pixmapDepth_(pixmapDepth),
      size_(size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 4) {
    if (!puts_.usable() && !presents_.usable()) sharing = Sharing::none;
    if (!presents_.usable()) pixmapDepth = 0;
    const Shared shared = sharing == Sharing::none ? Shared::refused : share(sharing, pixmapDepth != 0, checked);
    if (sharing != Sharing::none && shared == Shared::refused) {
        // A server that cannot reach our memory (another machine, another namespace) is
        // sent the pixels instead, from now on.
        sharing_ = sharing = Sharing::none;
        pixmapDepth_ = 0;
    } else if (shared == Shared::unanswered) {
        // A server that stopped as it was asked: plain memory until it is heard from again,
        // when follow() moves the pixels back.
        sharing = Sharing::none;
    }
    if (sharing == Sharing::none) {
        memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory_ == MAP_FAILED) throw std::bad_alloc();
    } else if (pixmapDepth) {
        xcb_connection_t* c = x_.get();
        pixmap_ = xcb_generate_id(c);
        const auto made = xcb_shm_create_pixmap(c, pixmap_, x_.screen()->root, uint16_t(std::max(width, 1)),
                                                uint16_t(std::max(height, 1)), pixmapDepth, segment_, 0);
        x_.refusalEnds(made.sequence, X11Connection::Refusal::present);
    }
    image_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<uint32_t*>(memory_),
                                          width * 4));
    if (!image_) throw std::bad_alloc();
}

X11Pixels::Shared X11Pixels::share(Sharing sharing, bool writable, bool checked) {
    // A pixmap is a drawable like any other, so the server makes one only over memory it may
    // write; a put's segment it only reads.
    const uint8_t readOnly = writable ? 0 : 1;
    xcb_connection_t* c = x_.get();
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    if (sharing == Sharing::fd) {
        writable_ = writable;
        if (auto spare = x_.spares().take(presents_, puts_, size_, writable)) {
            // Attached already, and asked about then.
            memory_ = spare->memory->data();
            memfd_ = std::move(spare->memory);
            segment_ = spare->id;
            return Shared::yes;
        }
        // Made with room to grow: the next size, a little larger, fits it as a spare.
        auto shared = SharedMemory::make(X11SpareSegments::withRoom(size_));
        if (!shared) return Shared::refused;
        // xcb closes the descriptor it is given once it is sent.
        const int sent = fcntl(shared->fd(), F_DUPFD_CLOEXEC, 0);
        if (sent < 0) return Shared::refused;
        if (!checked) {
            x_.refusalEnds(xcb_shm_attach_fd(c, segment, sent, readOnly).sequence, X11Connection::Refusal::sharedPut);
            memory_ = shared->data();
            memfd_ = std::move(shared);
            segment_ = segment;
            return Shared::yes;
        }
        const auto error = x_.awaitCheck(xcb_shm_attach_fd_checked(c, segment, sent, readOnly));
        if (!error) {
            // Should the server attach it after all, it lets go again; no answer is asked.
            xcb_shm_detach(c, segment);
            return Shared::unanswered;
        }
        if (*error) return Shared::refused;
        memory_ = shared->data();
        memfd_ = std::move(shared);
    } else {
        const int id = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
        if (id < 0) return Shared::refused;
        memory_ = shmat(id, nullptr, 0);
        std::optional<XcbReply<xcb_generic_error_t>> error;
        if (memory_ != reinterpret_cast<void*>(-1) && !checked) {
            x_.refusalEnds(xcb_shm_attach(c, segment, uint32_t(id), readOnly).sequence, X11Connection::Refusal::sharedPut);
            error.emplace(nullptr);
        } else if (memory_ != reinterpret_cast<void*>(-1)) {
            error = x_.awaitCheck(xcb_shm_attach_checked(c, segment, uint32_t(id), readOnly));
        }
        // Gone as soon as both sides let go of it, even if the process is killed.
        shmctl(id, IPC_RMID, nullptr);
        if (memory_ == reinterpret_cast<void*>(-1)) {
            memory_ = nullptr;
            return Shared::refused;
        }
        if (!error || *error) {
            shmdt(memory_);
            memory_ = nullptr;
            if (error) return Shared::refused;
            xcb_shm_detach(c, segment);
            return Shared::unanswered;
        }
        sysv_ = true;
    }
    segment_ = segment;
    return Shared::yes;
}

X11Pixels::~X11Pixels() {
    image_.reset();
    // The server keeps what a present still waiting for its refresh needs of them.
    if (pixmap_) xcb_free_pixmap(x_.get(), pixmap_);
    if (segment_ && memfd_) {
        x_.spares().give(x_, {std::move(memfd_), segment_, writable_, lastPut_, pixmap_ ? lastPresent_ : 0});
        return;
    }
    if (segment_) xcb_shm_detach(x_.get(), segment_);
    if (sysv_)
        shmdt(memory_);
    else if (!memfd_)
        munmap(memory_, size_);
}

void X11Pixels::follow() {
    // Moved when the server no longer takes the way the memory is shared, or when it takes
    // again a way the memory went without.
    const bool refused = (pixmap_ && !presents_.usable()) || (segment_ && !pixmap_ && !puts_.usable());
    const bool backAgain = (!segment_ && sharing_ != Sharing::none && (puts_.usable() || presents_.usable())) ||
                           (!pixmap_ && pixmapDepth_ && presents_.usable());
    if (refused || backAgain) {
        X11Pixels fresh(x_, presents_, puts_, width_, height_, sharing_, pixmapDepth_, false);
        pixman_image_composite32(PIXMAN_OP_SRC, image_.get(), nullptr, fresh.image_.get(), 0, 0, 0, 0, 0, 0, width_,
                                 height_);
        // `fresh` goes with the old memory, and the server's names for it.
        std::swap(memory_, fresh.memory_);
        std::swap(memfd_, fresh.memfd_);
        std::swap(segment_, fresh.segment_);
        std::swap(sysv_, fresh.sysv_);
        std::swap(pixmap_, fresh.pixmap_);
        std::swap(image_, fresh.image_);
        std::swap(writable_, fresh.writable_);
        // What the server may still read of the old memory goes with it.
        std::swap(lastPut_, fresh.lastPut_);
        std::swap(lastPresent_, fresh.lastPresent_);
        lastPut_ = lastPresent_ = 0;
    }
}

}  // namespace toolbox
