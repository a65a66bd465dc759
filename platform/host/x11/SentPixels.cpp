#include "host/x11/SentPixels.h"

#include <xcb/xproto.h>

#include <cstring>

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

// Unchanged pixels of a row sent along rather than ending a run there: as many as would cost
// fewer bytes than another request's own.
constexpr int kGapSentAlong = int(sizeof(xcb_put_image_request_t) / 4);
// Pixels compared at once, so that unchanged stretches pass at the vector unit's pace.
constexpr int kBlock = 16;

bool sameBlock(const uint32_t* a, const uint32_t* b, uint32_t shown) {
    uint32_t differ = 0;
    for (int k = 0; k < kBlock; ++k) differ |= a[k] ^ b[k];
    return (differ & shown) == 0;
}

}  // namespace

SentPixels::SentPixels(int width, int height, std::optional<uint32_t> showing, uint32_t shown)
    : width_(width), height_(height), shown_(shown), pixels_(size_t(width) * size_t(height), showing.value_or(0)) {
    if (!showing) unknown_.setRect(0, 0, width, height);
    // A row has at most one run for every two of its columns.
    row_.reserve(size_t(width) / 2 + 1);
    group_.reserve(size_t(width) / 2 + 1);
    above_.resize(size_t(width));
}

void SentPixels::forget(const pixman_box32_t& area) {
    const pixman_box32_t inside = intersection(area, {0, 0, width_, height_});
    if (!isEmpty(inside)) unknown_.unite(Region::fromBox(inside));
}

bool SentPixels::takeUnknown(pixman_image_t* source, int x, int y, const pixman_box32_t& box) {
    scratch_.setRect(box.x1, box.y1, box.x2, box.y2);
    scratch_.intersect(unknown_);
    if (scratch_.empty()) return false;
    unknown_.subtract(Region::fromBox(box));
    const uint32_t* bits = pixman_image_get_data(source);
    const int stride = pixman_image_get_stride(source) / 4;
    for (const auto& b : scratch_.boxes())
        for (int row = b.y1; row < b.y2; ++row)
            std::memcpy(pixels_.data() + ptrdiff_t(row) * width_ + b.x1, bits + ptrdiff_t(row - y) * stride + (b.x1 - x),
                        size_t(b.x2 - b.x1) * 4);
    return scratch_.boxes().size() == 1 && sameBox(scratch_.extents(), box);
}

void SentPixels::changedRuns(const uint32_t* now, uint32_t* sent, int x1, int count, std::vector<Run>& runs) const {
    runs.clear();
    int i = 0;
    while (i < count) {
        while (i + kBlock <= count && sameBlock(now + i, sent + i, shown_)) i += kBlock;
        while (i < count && ((now[i] ^ sent[i]) & shown_) == 0) ++i;
        if (i == count) break;
        const int start = i;
        int end = ++i;
        for (; i < count && i - end < kGapSentAlong; ++i)
            if ((now[i] ^ sent[i]) & shown_) end = i + 1;
        std::memcpy(sent + start, now + start, size_t(end - start) * 4);
        runs.push_back({x1 + start, x1 + end});
    }
}

}  // namespace toolbox
