/*
 * Cycles a few server pixmaps between frames: idle() picks one whose recorded serial is done, and
 * presented() must then record the new serial, or the next idle() could hand out the same pixmap
 * too early.
 */
#include "host/x11/X11FramePixmaps.h"

#include <algorithm>

namespace toolbox {

X11FramePixmaps::~X11FramePixmaps() { release(); }

void X11FramePixmaps::release() {
    // The server keeps what a present still waiting for its refresh needs of them.
    for (const Frame& f : frames_) xcb_free_pixmap(x_.get(), f.pixmap);
    frames_.clear();
}

xcb_pixmap_t X11FramePixmaps::idle(int width, int height) {
    // Pixmaps of the old size go even while presents wait on them, so they no longer count towards
    // kMost.
    if (width != width_ || height != height_) {
        release();
        width_ = width, height_ = height;
    }
    for (const Frame& f : frames_)
        if (x_.presentDone(f.serial)) return f.pixmap;
    if (frames_.size() >= kMost || width <= 0 || height <= 0) return 0;
    xcb_connection_t* c = x_.get();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth_, pixmap, window_, uint16_t(width), uint16_t(height));
    frames_.push_back({pixmap, 0});
    return pixmap;
}

void X11FramePixmaps::presented(xcb_pixmap_t pixmap, uint32_t serial) {
    const auto f = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& g) { return g.pixmap == pixmap; });
    // A pixmap released meanwhile by a size change is not found, and nothing is recorded.
    if (f != frames_.end()) f->serial = serial;
}

}  // namespace toolbox
