// One of a port's buffers on an X server (X11PixelCopies keeps them in a BufferPool): pixels
// the server reads straight from the client's memory (an MIT-SHM segment, and a pixmap over it
// when the server presents through the Present extension), or, when it cannot share memory
// with the client, plain memory sent with each put. The server copies what it is handed (the
// pixmap at the refresh, a put's pixels as it takes the put), so it shows none of them, and it
// holds one until its present goes idle or its put completes.
#pragma once

#include <xcb/shm.h>

#include <cstddef>
#include <memory>

#include "quickdraw/PixmanImage.h"
#include "host/SharedMemory.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11PresentState.h"
#include "host/x11/X11PutState.h"
#include "host/BufferPool.h"

namespace toolbox {

class X11Pixels final : public PoolBuffer {
public:
    enum class Sharing { none, segment, fd };

    // `pixmapDepth` is that of a pixmap over the shared memory, 0 for none. Either is used only
    // while `presents` and `puts` say the server takes it.
    // `checked`: the server is asked whether it attached the memory, a round trip; unchecked,
    // as another copy of memory it attached before or inside drawing, a refusal comes as an
    // error.
    X11Pixels(X11Connection& x, X11PresentState& presents, X11PutState& puts, int width, int height, Sharing sharing,
              uint8_t pixmapDepth, bool checked);
    ~X11Pixels() override;
    X11Pixels(const X11Pixels&) = delete;
    X11Pixels& operator=(const X11Pixels&) = delete;

    // Follows what `presents` and `puts` say the server takes, without waiting: pixels shared a
    // way the server no longer takes (refused, or kept silent past the patience) move to
    // fresh memory, which it cannot be reading, shared the way it still takes; when it is
    // heard from again, they move back to memory shared as they were made. The attaches are
    // unchecked: a refusal comes as an error, and the next follow() moves them again.
    void follow();
    pixman_image_t* image() const override { return image_.get(); }
    bool writable() const override { return !held(); }
    bool shown() const override { return false; }

    int width() const { return pixman_image_get_width(image_.get()); }
    int height() const { return pixman_image_get_height(image_.get()); }
    // How the pixels are shared, once the server has said what it takes.
    Sharing sharing() const { return sharing_; }
    // The server's name for the shared memory; 0 when it is not shared.
    xcb_shm_seg_t segment() const { return segment_; }
    // The server's pixmap over the shared memory; 0 when there is none.
    xcb_pixmap_t pixmap() const { return pixmap_; }
    // A put from here went out as the request numbered `sequence`, asking for its completion.
    void putSent(uint32_t sequence) {
        lastPut_ = sequence;
        sentAt_ = Clock::now();
    }
    // A present of the pixmap went out with `serial`.
    void presentSent(uint32_t serial) {
        lastPresent_ = serial;
        sentAt_ = Clock::now();
    }
    // The last present and put from here, and when the later of them went.
    uint32_t lastPresent() const { return lastPresent_; }
    uint32_t lastPut() const { return lastPut_; }
    Instant sentAt() const { return sentAt_; }
    // The server may still be reading the pixmap (its last present has not gone idle), or the
    // segment (its last put has not completed).
    bool presentHeld() const { return pixmap_ && lastPresent_ && !presents_.done(lastPresent_); }
    bool putHeld() const { return segment_ && lastPut_ && !puts_.done(lastPut_); }
    bool held() const { return presentHeld() || putHeld(); }

private:
    enum class Shared { yes, refused, unanswered };
    Shared share(Sharing sharing, bool writable, bool checked);

    X11Connection& x_;
    X11PresentState& presents_;
    X11PutState& puts_;
    int width_, height_;
    Sharing sharing_;
    uint8_t pixmapDepth_;
    size_t size_;
    void* memory_ = nullptr;
    // Where the memory is a memfd the server maps too; otherwise System V's, or our own.
    std::unique_ptr<SharedMemory> memfd_;
    xcb_shm_seg_t segment_ = 0;
    bool sysv_ = false;
    bool writable_ = false;
    xcb_pixmap_t pixmap_ = 0;
    uint32_t lastPut_ = 0;
    uint32_t lastPresent_ = 0;
    Instant sentAt_{};
    PixmanImage image_;
};

}  // namespace toolbox
