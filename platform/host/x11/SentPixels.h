// The window's pixels as the X server was last sent them, kept where it cannot read the
// client's memory (another machine, another namespace, no MIT-SHM): every pixel then crosses
// the wire, and a frame sends only those that differ from what the server already has. A
// frame of the bars changes their edges, a quarter of the band they are flushed in.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "quickdraw/Region.h"

namespace toolbox {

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

}  // namespace toolbox
