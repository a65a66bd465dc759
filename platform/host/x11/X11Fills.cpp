#include "host/x11/X11Fills.h"

#include <algorithm>

namespace toolbox {

namespace {

// The rectangles one request carries at most: well inside the smallest request a server
// takes (4096 words).
constexpr size_t kRectanglesPerFill = 500;

}  // namespace

X11Fills::X11Fills(X11Connection& x, xcb_window_t window, uint8_t depth)
    : x_(x), window_(window), shown_(depth == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu) {
    pens_.reserve(kPens);
}

X11Fills::~X11Fills() {
    for (const Pen& p : pens_) xcb_free_gc(x_.get(), p.gc);
}

xcb_gcontext_t X11Fills::pen(uint32_t pixel) {
    const auto found = std::find_if(pens_.begin(), pens_.end(), [&](const Pen& p) { return p.pixel == pixel; });
    if (found != pens_.end()) {
        found->used = ++uses_;
        return found->gc;
    }
    xcb_connection_t* c = x_.get();
    if (pens_.size() < kPens) {
        const xcb_gcontext_t gc = xcb_generate_id(c);
        // A fill reads no source, so it makes no exposures; set all the same, as every
        // context of ours is.
        const uint32_t values[] = {pixel, 0};
        xcb_create_gc(c, gc, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        pens_.push_back({pixel, gc, ++uses_});
        return gc;
    }
    Pen& oldest = *std::min_element(pens_.begin(), pens_.end(), [](const Pen& a, const Pen& b) { return a.used < b.used; });
    xcb_change_gc(c, oldest.gc, XCB_GC_FOREGROUND, &pixel);
    oldest.pixel = pixel;
    oldest.used = ++uses_;
    return oldest.gc;
}

X11Fills::Sent X11Fills::send(std::span<const FilledBox> fills) {
    sorted_.assign(fills.begin(), fills.end());
    for (auto& f : sorted_) f.pixel &= shown_;
    // Stable: within a colour the boxes keep their order, top to bottom as they came.
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const FilledBox& a, const FilledBox& b) { return a.pixel < b.pixel; });
    xcb_connection_t* c = x_.get();
    Sent sent;
    for (size_t i = 0; i < sorted_.size();) {
        const uint32_t pixel = sorted_[i].pixel;
        rectangles_.clear();
        for (; i < sorted_.size() && sorted_[i].pixel == pixel && rectangles_.size() < kRectanglesPerFill; ++i) {
            const pixman_box32_t& b = sorted_[i].box;
            if (isEmpty(b)) continue;
            rectangles_.push_back(
                {int16_t(b.x1), int16_t(b.y1), uint16_t(b.x2 - b.x1), uint16_t(b.y2 - b.y1)});
        }
        if (rectangles_.empty()) continue;
        // Room for a context made or recoloured too.
        if (!x_.hasRoom(sizeof(xcb_create_gc_request_t) + 8 + sizeof(xcb_poly_fill_rectangle_request_t) +
                          rectangles_.size() * sizeof(xcb_rectangle_t))) {
            sent.all = false;
            break;
        }
        const xcb_gcontext_t gc = pen(pixel);
        const uint32_t sequence =
            xcb_poly_fill_rectangle(c, window_, gc, uint32_t(rectangles_.size()), rectangles_.data()).sequence;
        if (!sent.first) sent.first = sequence;
    }
    return sent;
}

}  // namespace toolbox
