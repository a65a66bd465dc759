// Boxes of one colour each, filled by the X server: one PolyFillRectangle for all the boxes of
// a colour, with a graphics context of that colour made once and kept, so that no request but
// the fills goes with a frame. A frame of one-colour changes costs a few bytes a box instead
// of its pixels, and the server writes each pixel once, without reading any.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/x11/X11Connection.h"
#include "quickdraw/Box.h"

namespace toolbox {

class X11Fills {
public:
    // For `window`, of `depth`.
    X11Fills(X11Connection& x, xcb_window_t window, uint8_t depth);
    ~X11Fills();
    X11Fills(const X11Fills&) = delete;
    X11Fills& operator=(const X11Fills&) = delete;

    // Fills each of `fills` (window coordinates) with its colour. The boxes of different
    // colours never overlap (a pixel has one colour), so the order of the
    // colours does not matter. Each request goes only where the socket has room for it
    // (X11Connection::hasRoom, no wait); where one finds none, the rest do not go.
    struct Sent {
        // The number of the first request; nothing when none went.
        std::optional<uint32_t> first;
        bool all = true;
    };
    Sent send(std::span<const FilledBox> fills);

    // Colours kept with a context of their own; past them, the context used longest ago
    // takes the new colour (ChangeGC). The bars use two; an alert a few more.
    static constexpr size_t kPens = 16;

private:
    struct Pen {
        uint32_t pixel;
        xcb_gcontext_t gc;
        uint64_t used;
    };
    // The context that fills with `pixel`, made or recoloured when there is none.
    xcb_gcontext_t pen(uint32_t pixel);

    X11Connection& x_;
    xcb_window_t window_;
    // The bits of a pixel the drawable holds: not the padding byte of a depth-24 one.
    uint32_t shown_;
    std::vector<Pen> pens_;
    uint64_t uses_ = 0;
    // Kept with their room from one frame to the next.
    std::vector<FilledBox> sorted_;
    std::vector<xcb_rectangle_t> rectangles_;
};

}  // namespace toolbox
