// A port's pixels on an X server: the pool of buffers that hold them (host/BufferPool), each an
// X11Pixels, as many as the frames in flight need (a memory bound sets the most), none drawn
// into while the server may read it. Over a slow link a present's IdleNotify, or a put's
// completion, comes a round trip late, and with one buffer each frame would wait for it. Where
// the pixels travel in the requests the server never holds them, and one buffer is all there
// is. Drawing never waits for the server: while it holds every buffer, the frames are drawn
// aside and owed.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/BufferPool.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"
#include "quickdraw/PixelBuffer.h"

namespace toolbox {

class X11PixelCopies final : public PixelBuffer {
public:
    // As X11Pixels takes them; the first buffer is checked, a round trip, the rest are not.
    X11PixelCopies(X11Connection& x, X11PresentState& presents, X11PutState& puts, int width, int height,
                   X11Pixels::Sharing sharing, uint8_t pixmapDepth);

    pixman_image_t* drawable() override;
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) override;
    pixman_image_t* image() const override { return pool_.image(); }

    int width() const { return pool_.width(); }
    int height() const { return pool_.height(); }
    // The buffer that holds the latest pixels, complete, to be presented or put; null while
    // the server holds every buffer and drawing went aside (the frame is owed).
    X11Pixels* latest();
    X11Pixels::Sharing sharing() const { return buffers_.sharing(); }

    // The buffers at most for pixels of `width` x `height`: as many as the memory bound
    // takes, at least two, at most BufferPool::kMaxBuffers.
    static size_t mostBuffers(int width, int height);

private:
    // The pool's buffers are X11Pixels; made in drawing, their attaches are unchecked.
    class Buffers final : public PoolDisplay {
    public:
        Buffers(X11Connection& x, X11PresentState& presents, X11PutState& puts, X11Pixels::Sharing sharing,
                uint8_t pixmapDepth)
            : x_(x), presents_(presents), puts_(puts), sharing_(sharing), pixmapDepth_(pixmapDepth) {}
        std::shared_ptr<PoolBuffer> make(int width, int height) override;
        Instant now() const override { return Clock::now(); }
        uint64_t heard() const override { return 0; }
        // No buffer is made for a server that reads nothing: its requests would only fill
        // the socket.
        bool mayMake() const override { return !x_.silent(); }
        void everyOneHeld() override;
        // Each buffer alive follows what the server takes (X11Pixels::follow).
        void follow();
        X11Pixels::Sharing sharing() const { return sharing_; }

    private:
        X11Connection& x_;
        X11PresentState& presents_;
        X11PutState& puts_;
        X11Pixels::Sharing sharing_;
        uint8_t pixmapDepth_;
        bool first_ = true;
        std::vector<std::weak_ptr<X11Pixels>> made_;
    };

    X11Connection& x_;
    Buffers buffers_;
    BufferPool pool_;
};

}  // namespace toolbox
