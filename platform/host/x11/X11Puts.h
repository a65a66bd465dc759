// The pixels put into the window where the server does not take them through Present: read
// from the ports' shared memory where it can reach it, else sent with the requests, only what
// differs from what it was sent before, and what of that is one colour as a fill of it.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>
#include <memory>
#include <span>

#include "quickdraw/Region.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"
#include "host/x11/X11Window.h"

namespace toolbox {

// The window's pixels as the X server was last sent them, kept where it cannot read the
// client's memory (another machine, another namespace, no MIT-SHM): every pixel then crosses
// the wire, and a frame sends only those that differ from what the server already has. A
// frame of the bars changes their edges, a quarter of the band they are flushed in.
class SentPixels {
public:
    // A window of `width` x `height` that shows `showing` all over (a window just mapped
    // shows its background), or, for none, whose pixels are not known: all of it is sent
    // the next time it is put. `shown` has the bits of a pixel that the window shows: not
    // the padding byte of a depth-24 one, which a port's fresh memory holds as 0 and its
    // fills as 0xFF.
    SentPixels(int width, int height, std::optional<uint32_t> showing, uint32_t shown);

    int width() const { return width_; }
    int height() const { return height_; }

    // The server no longer shows there what it was sent (it painted an exposure over it, or
    // something other than this put its pixels there): all of it is sent when next put.
    void forget(const pixman_box32_t& area);

    // Hands `put` the rectangles of `box` (window coordinates, inside the window) where
    // `source`, whose top-left pixel lies at (`x`, `y`), differs from what the server was
    // sent, and takes them as sent. Rows that change in the same columns go as one rectangle
    // per run of changed columns; unchanged pixels between two changed ones are sent along
    // where they are fewer than a request's own bytes. True when all of `box` went, as none
    // of it was known.
    template <typename Put>
    bool send(pixman_image_t* source, int x, int y, const pixman_box32_t& box, Put&& put);

private:
    struct Run {
        int x1, x2;
        bool operator==(const Run&) const = default;
    };
    // Puts what is not known of `box` into `unknown_` and takes it as sent; true when that
    // was all of `box`.
    bool takeUnknown(pixman_image_t* source, int x, int y, const pixman_box32_t& box);
    // The runs of the `count` pixels from column `x1` on where `now` differs from `sent`,
    // `sent` brought up to date in them.
    void changedRuns(const uint32_t* now, uint32_t* sent, int x1, int count, std::vector<Run>& runs) const;

    int width_, height_;
    uint32_t shown_;
    std::vector<uint32_t> pixels_;
    Region unknown_;
    // Only ever cleared, so that their room stays from one frame to the next.
    std::vector<Run> row_, group_;
    // The row above the one being compared, as it was sent before.
    std::vector<uint32_t> above_;
    Region scratch_;
};

template <typename Put>
bool SentPixels::send(pixman_image_t* source, int x, int y, const pixman_box32_t& box, Put&& put) {
    const bool allUnknown = !unknown_.empty() && takeUnknown(source, x, y, box);
    for (const auto& b : scratch_.boxes()) put(b);
    scratch_.clear();
    if (allUnknown) return true;

    const uint32_t* bits = pixman_image_get_data(source);
    const int stride = pixman_image_get_stride(source) / 4;
    const int count = box.x2 - box.x1;
    group_.clear();
    int top = box.y1;
    for (int row = box.y1; row < box.y2; ++row) {
        const uint32_t* now = bits + ptrdiff_t(row - y) * stride + (box.x1 - x);
        uint32_t* was = pixels_.data() + ptrdiff_t(row) * width_ + box.x1;
        // A row as the one above it, both as drawn and as sent before, changes where it did
        // (the bars' rows all do): two comparisons of memory instead of a search.
        if (row > box.y1 && std::memcmp(now, now - stride, size_t(count) * 4) == 0 &&
            std::memcmp(was, above_.data(), size_t(count) * 4) == 0) {
            for (const Run& r : group_) std::memcpy(was + (r.x1 - box.x1), now + (r.x1 - box.x1), size_t(r.x2 - r.x1) * 4);
            continue;
        }
        std::memcpy(above_.data(), was, size_t(count) * 4);
        changedRuns(now, was, box.x1, count, row_);
        if (row_ == group_) continue;
        for (const Run& r : group_) put(pixman_box32_t{r.x1, top, r.x2, row});
        group_.swap(row_);
        top = row;
    }
    for (const Run& r : group_) put(pixman_box32_t{r.x1, top, r.x2, box.y2});
    return false;
}

class X11Puts {
public:
    X11Puts(X11Connection& x, const X11Window& window);

    // Puts `parts` (inside `screen`, the window's pixels) of `pixels`, whose top-left pixel
    // lies at (`x`, `y`); `first` for the window's first present of all. The number of the
    // last put that makes good what the server lost before it (one of all of the window, or
    // the first of all), if any.
    // Every request goes only where the socket has room for it (X11Connection::hasRoom, no
    // wait); where one finds none, the rest of the frame is not sent: nothing then, and
    // cutShort().
    std::optional<uint32_t> put(X11Pixels& pixels, std::span<const pixman_box32_t> parts, int x, int y,
                                const pixman_box32_t& screen, bool first);
    // Whether the last put() sent less than it was given.
    bool cutShort() const { return cutShort_; }
    // The server no longer shows there what it was sent.
    void forget(const pixman_box32_t& area) {
        if (sent_) sent_->forget(area);
    }

private:
    // Whether a request of `bytes` may go, as hasRoom finds: once one may not, no other of
    // the frame goes either.
    bool roomFor(size_t bytes);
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
    bool cutShort_ = false;
};

}  // namespace toolbox
