/*
 * Draws the same four moving bars two ways: through QuickDraw with a flush of the whole window,
 * and as bare row fills and copies between two memory buffers. Each draw paints from its Motion
 * and then advances it, so the next call knows what to erase.
 */
#include "Frames.h"

#include <algorithm>
#include <cstring>

namespace bench {

// Called after drawing, so the saved values describe the frame just drawn: at i = 30 it keeps the
// band -20 to 430 and moves i to 45. The turning tests assume a fixed width.
void Motion::advance(int32_t right) {
    prevLeft = i - 50;
    prevRight = i + 400;
    prevI = i;
    i += step;
    if (i >= right - 350) step = -step;
    if (i <= 0) step = -step;
}

WholeWindowFrame::WholeWindowFrame(WindowRef window) : window_(window), whole_(NewRgn()) {}

WholeWindowFrame::~WholeWindowFrame() { DisposeRgn(whole_); }

void WholeWindowFrame::draw() {
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    const RGBColor black = {0, 0, 0};
    GrafPtr saved;
    Rect bounds, r;

    GetPort(&saved);
    SetPort(GetWindowPort(window_));
    GetPortBounds(GetWindowPort(window_), &bounds);
    RGBForeColor(&black);
    SetRect(&r, static_cast<SInt16>(motion_.prevLeft), 0, static_cast<SInt16>(motion_.prevRight), bounds.bottom);
    PaintRect(&r);
    RGBForeColor(&white);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t left = motion_.i + 100 * k;
        SetRect(&r, static_cast<SInt16>(left), 0, static_cast<SInt16>(left + 50), bounds.bottom);
        PaintRect(&r);
    }
    RectRgn(whole_, &bounds);
    QDFlushPortBuffer(GetWindowPort(window_), whole_);
    SetPort(saved);
    motion_.advance(bounds.right);
}

FloorFrame::FloorFrame(int width, int height)
    : width_(width),
      height_(height),
      port_(static_cast<size_t>(width) * height),
      screen_(static_cast<size_t>(width) * height) {}

void FloorFrame::fill(int32_t left, int32_t right, int value) {
    left = std::max(left, 0), right = std::min(right, width_);
    // Bars can hang over the edge: at width 640 and i = 300 the last one, 600 to 650, is cut at
    // 640. A reversed span must stop here, or its negative length would become a huge size_t.
    if (right <= left) return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int y = 0; y < height_; ++y) std::memset(&port_[static_cast<size_t>(y) * width_ + left], value, bytes);
}

void FloorFrame::copy(int32_t left, int32_t right) {
    left = std::max(left, 0), right = std::min(right, width_);
    if (right <= left) return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int y = 0; y < height_; ++y) {
        const size_t at = static_cast<size_t>(y) * width_ + left;
        std::memcpy(&screen_[at], &port_[at], bytes);
    }
}

void FloorFrame::change(int32_t left, int32_t right, int value) {
    fill(left, right, value);
    copy(left, right);
}

void FloorFrame::draw() {
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t now = motion_.i + 100 * k;
        if (!motion_.prevI) {
            change(now, now + 50, 0xFF);
            continue;
        }
        // Bars 100 apart moving 15: each bar's two strips are its own.
        const int32_t was = *motion_.prevI + 100 * k;
        // Moving from 0 to 15, the first bar blacks 0 to 15 and whitens 50 to 65; the shared
        // middle is left alone.
        if (was < now) {
            change(was, std::min(was + 50, now), 0);
            change(std::max(now, was + 50), now + 50, 0xFF);
        } else if (was > now) {
            change(std::max(was, now + 50), was + 50, 0);
            change(now, std::min(now + 50, was), 0xFF);
        }
    }
    motion_.advance(width_);
}

}  // namespace bench
