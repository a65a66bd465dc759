// The pixels put into the window where the server does not take them through Present: read
// from the ports' shared memory where it can reach it, else sent with the requests, only what
// differs from what it was sent before, and what of that is one colour as a fill of it.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/x11/SentPixels.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"
#include "host/x11/X11Window.h"

namespace toolbox {

class X11Puts {
public:
    X11Puts(X11Connection& x, const X11Window& window);

    // Puts `parts` (inside `screen`, the window's pixels) of `pixels`, whose top-left pixel
    // lies at (`x`, `y`); `first` for the window's first present of all. The number of the
    // last put that makes good what the server lost before it (one of all of the window, or
    // the first of all), if any.
    std::optional<uint32_t> put(X11Pixels& pixels, std::span<const pixman_box32_t> parts, int x, int y,
                                const pixman_box32_t& screen, bool first);
    // The server no longer shows there what it was sent.
    void forget(const pixman_box32_t& area) {
        if (sent_) sent_->forget(area);
    }

private:
    // Has the server read `part` from the shared memory; the request's number.
    uint32_t putShared(X11Pixels& pixels, const pixman_box32_t& part, int x, int y, bool last);
    // Sends what of `parts` differs from what the server was sent before.
    std::optional<uint32_t> putChanges(const X11Pixels& pixels, std::span<const pixman_box32_t> parts, int x, int y,
                                       const pixman_box32_t& screen, bool first);
    // Sends the pixels with the requests; the number of the first of them.
    uint32_t putRows(const X11Pixels& pixels, const pixman_box32_t& box, int x, int y);
    // Sends the boxes gathered in fills_, one fill request for each colour; the number of the
    // first request.
    std::optional<uint32_t> sendFills();

    struct Fill {
        xcb_rectangle_t rectangle;
        uint32_t pixel;
    };
    X11Connection& x_;
    const X11Window& window_;
    // Only where the server cannot read the ports' memory.
    std::unique_ptr<SentPixels> sent_;
    // The changed boxes of one colour, sent as fills; kept with their room.
    std::vector<Fill> fills_;
    std::vector<xcb_rectangle_t> rectangles_;
    // The colour the window's graphics context fills with, once one was set.
    std::optional<uint32_t> foreground_;
};

}  // namespace toolbox
