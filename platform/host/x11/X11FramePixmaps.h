// Pixmaps in the X server's own memory, of the window's size, where a frame whose changes are
// one colour each is put together (the fills, and copies of what has no single colour from
// the port's pixmap) and then presented as one: the whole frame reaches the window at its
// refresh, in the one copy Present makes there, as a frame of the port's pixels does. The
// server writes the fills' pixels and copies them while they are still in its own caches.
//
// Only the boxes presented are right in a pixmap: each frame fills or copies all it presents
// first, so what a pixmap held before does not matter.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "host/x11/X11Connection.h"

namespace toolbox {

class X11FramePixmaps {
public:
    X11FramePixmaps(X11Connection& x, xcb_window_t window, uint8_t depth) : x_(x), window_(window), depth_(depth) {}
    ~X11FramePixmaps();
    X11FramePixmaps(const X11FramePixmaps&) = delete;
    X11FramePixmaps& operator=(const X11FramePixmaps&) = delete;

    // A pixmap of `width` x `height` that no present waits on any more (its IdleNotify was
    // read), made when there is none yet; 0 when kMost are all still waiting.
    xcb_pixmap_t idle(int width, int height);
    // `pixmap` was presented with `serial`.
    void presented(xcb_pixmap_t pixmap, uint32_t serial);

    // A frame's pixmap goes idle at the refresh it is copied at, long before the next frame
    // of the animation: one is used. A second covers presents that come faster (outside the
    // frames), beyond that the frame goes as the port's pixels.
    static constexpr size_t kMost = 2;

private:
    struct Frame {
        xcb_pixmap_t pixmap;
        uint32_t serial;
    };
    void release();

    X11Connection& x_;
    xcb_window_t window_;
    uint8_t depth_;
    int width_ = 0, height_ = 0;
    std::vector<Frame> frames_;
};

}  // namespace toolbox
