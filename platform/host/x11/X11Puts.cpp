#include "host/x11/X11Puts.h"

#include <xcb/xproto.h>
#include <sys/uio.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <cstring>
#include <algorithm>
#include <array>

#include "quickdraw/Box.h"
#include "quickdraw/Surface.h"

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

namespace {

// The rows a put gathers at most: well inside the parts one write takes (IOV_MAX, 1024).
constexpr size_t kRowsPerPut = 256;
// The rectangles one fill request carries at most: well inside the smallest request a server
// takes (4096 words).
constexpr size_t kRectanglesPerFill = 500;

// The colour of every pixel of `box` (`shown` bits of it), if it is one.
std::optional<uint32_t> oneColour(pixman_image_t* image, const pixman_box32_t& box, int x, int y, uint32_t shown) {
    const auto* bits = pixman_image_get_data(image);
    const int stride = pixman_image_get_stride(image) / 4;
    const uint32_t pixel = bits[ptrdiff_t(box.y1 - y) * stride + (box.x1 - x)] & shown;
    for (int row = box.y1; row < box.y2; ++row) {
        const uint32_t* p = bits + ptrdiff_t(row - y) * stride + (box.x1 - x);
        uint32_t differ = 0;
        for (int i = 0; i < box.x2 - box.x1; ++i) differ |= (p[i] & shown) ^ pixel;
        if (differ) return std::nullopt;
    }
    return pixel;
}

}  // namespace

X11Puts::X11Puts(X11Connection& x, const X11Window& window) : x_(x), window_(window) {
    // Room for a frame's fills from the start.
    fills_.reserve(64);
    rectangles_.reserve(64);
}

std::optional<uint32_t> X11Puts::put(X11Pixels& pixels, std::span<const pixman_box32_t> parts, int x, int y,
                                     const pixman_box32_t& screen, bool first) {
    cutShort_ = false;
    std::optional<uint32_t> whole;
    if (!pixels.segment()) {
        whole = putChanges(pixels, parts, x, y, screen, first);
    } else {
        for (const auto& part : parts) {
            const uint32_t sequence = putShared(pixels, part, x, y, &part == &parts.back());
            if (sameBox(part, screen) || (first && &part == &parts.front())) whole = sequence;
        }
    }
    return cutShort_ ? std::nullopt : whole;
}

bool X11Puts::roomFor(size_t bytes) {
    cutShort_ = cutShort_ || !x_.hasRoom(bytes);
    return !cutShort_;
}

uint32_t X11Puts::putShared(X11Pixels& pixels, const pixman_box32_t& part, int x, int y, bool last) {
    if (!roomFor(sizeof(xcb_shm_put_image_request_t))) return 0;
    // The last put asks for its completion, which tells the server is done with them all.
    const uint32_t sequence =
        xcb_shm_put_image(x_.get(), window_.id(), window_.gc(), uint16_t(pixels.width()), uint16_t(pixels.height()),
                          uint16_t(part.x1 - x), uint16_t(part.y1 - y), uint16_t(part.x2 - part.x1),
                          uint16_t(part.y2 - part.y1), int16_t(part.x1), int16_t(part.y1), window_.depth(),
                          XCB_IMAGE_FORMAT_Z_PIXMAP, last, pixels.segment(), 0)
            .sequence;
    x_.refusalEnds(sequence, X11Connection::Refusal::sharedPut);
    // Each put holds the pixels: a frame cut short, its last put never sent, must not be
    // drawn over while the ones sent wait in the socket.
    pixels.putSent(sequence);
    return sequence;
}

std::optional<uint32_t> X11Puts::putChanges(const X11Pixels& pixels, std::span<const pixman_box32_t> parts, int x, int y,
                                            const pixman_box32_t& screen, bool first) {
    // The bits of a pixel the window shows: not the padding byte of a depth-24 one.
    const uint32_t shown = window_.depth() == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // Until the first present the window shows its background all over; a window of a new
    // size may still show anything that was put in it before the server told of the size.
    if (!sent_ || sent_->width() != screen.x2 || sent_->height() != screen.y2)
        sent_ = std::make_unique<SentPixels>(screen.x2, screen.y2,
                                             first ? std::optional<uint32_t>(kBlackPixel) : std::nullopt, shown);
    std::optional<uint32_t> whole;
    for (const auto& part : parts) {
        std::optional<uint32_t> firstPut;
        fills_.clear();
        const bool all = sent_->send(pixels.image(), x, y, part, [&](const pixman_box32_t& changed) {
            // A strip the bars leave or take is one colour: a fill of a few bytes instead
            // of its pixels.
            if (const auto pixel = oneColour(pixels.image(), changed, x, y, shown)) {
                fills_.push_back({{int16_t(changed.x1), int16_t(changed.y1), uint16_t(changed.x2 - changed.x1),
                                   uint16_t(changed.y2 - changed.y1)},
                                  *pixel});
                return;
            }
            const uint32_t sequence = putRows(pixels, changed, x, y);
            if (!firstPut) firstPut = sequence;
        });
        if (const auto sequence = sendFills(); sequence && !firstPut) firstPut = sequence;
        // An exposure the server made before a put that sent all of the window, or before
        // the first put of all, is made good by it: the window showed its background then,
        // as what was sent says.
        if (firstPut && ((all && sameBox(part, screen)) || (first && &part == &parts.front()))) whole = *firstPut;
    }
    return whole;
}

std::optional<uint32_t> X11Puts::sendFills() {
    if (fills_.empty()) return std::nullopt;
    // The boxes of one send are apart from each other: in any order, they fill the same.
    std::sort(fills_.begin(), fills_.end(), [](const Fill& a, const Fill& b) { return a.pixel < b.pixel; });
    xcb_connection_t* c = x_.get();
    std::optional<uint32_t> first;
    for (size_t i = 0; i < fills_.size();) {
        const uint32_t pixel = fills_[i].pixel;
        rectangles_.clear();
        for (; i < fills_.size() && fills_[i].pixel == pixel && rectangles_.size() < kRectanglesPerFill; ++i)
            rectangles_.push_back(fills_[i].rectangle);
        if (!roomFor(sizeof(xcb_change_gc_request_t) + 4 + sizeof(xcb_poly_fill_rectangle_request_t) +
                     rectangles_.size() * sizeof(xcb_rectangle_t)))
            return first;
        if (foreground_ != pixel) {
            const uint32_t sequence = xcb_change_gc(c, window_.gc(), XCB_GC_FOREGROUND, &pixel).sequence;
            if (!first) first = sequence;
            foreground_ = pixel;
        }
        const uint32_t sequence =
            xcb_poly_fill_rectangle(c, window_.id(), window_.gc(), uint32_t(rectangles_.size()), rectangles_.data())
                .sequence;
        if (!first) first = sequence;
    }
    return first;
}

uint32_t X11Puts::putRows(const X11Pixels& pixels, const pixman_box32_t& box, int x, int y) {
    // A request carries its pixels as one run, which the rows of a box narrower than the
    // port are not: each row goes as a part of its own, gathered as it is sent.
    xcb_connection_t* c = x_.get();
    const auto* bits = pixman_image_get_data(pixels.image());
    const int stride = pixman_image_get_stride(pixels.image()) / 4;
    const int width = box.x2 - box.x1;
    // No larger than the socket can be found to take at once (X11Connection::hasRoom).
    const size_t requestBytes =
        std::min(size_t(xcb_get_maximum_request_length(c)) * 4, x_.largestRequest()) - sizeof(xcb_put_image_request_t);
    const int rowsPerPut = int(std::clamp<size_t>(requestBytes / (size_t(width) * 4), 1, kRowsPerPut));
    std::optional<uint32_t> first;
    for (int row = box.y1; row < box.y2; row += rowsPerPut) {
        const int rows = std::min(rowsPerPut, box.y2 - row);
        if (!roomFor(sizeof(xcb_put_image_request_t) + size_t(rows) * size_t(width) * 4)) break;
        xcb_put_image_request_t request{};
        request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
        request.drawable = window_.id();
        request.gc = window_.gc();
        request.width = uint16_t(width);
        request.height = uint16_t(rows);
        request.dst_x = int16_t(box.x1);
        request.dst_y = int16_t(row);
        request.depth = window_.depth();
        // xcb writes the opcode and the length, and wants two parts of its own before them.
        std::array<iovec, 3 + kRowsPerPut> parts;
        parts[2] = {&request, sizeof(request)};
        for (int r = 0; r < rows; ++r)
            parts[size_t(3 + r)] = {const_cast<uint32_t*>(bits + ptrdiff_t(row + r - y) * stride + (box.x1 - x)),
                                    size_t(width) * 4};
        const xcb_protocol_request_t kind{.count = size_t(1 + rows), .ext = nullptr, .opcode = XCB_PUT_IMAGE, .isvoid = 1};
        const uint32_t sequence = xcb_send_request(c, 0, parts.data() + 2, &kind);
        if (!first) first = sequence;
    }
    return first.value_or(0);
}

}  // namespace toolbox
