#include "Frames.h"

#include <algorithm>
#include <cstring>

namespace bench {

void Motion::advance(int32_t right) {
    prevLeft = i - 50;
    prevRight = i + 400;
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

void FloorFrame::draw() {
    fill(motion_.prevLeft, motion_.prevRight, 0);
    for (int32_t k = 0; k < 4; ++k) fill(motion_.i + 100 * k, motion_.i + 100 * k + 50, 0xFF);
    copy(motion_.i - 50, motion_.i + 400);
    motion_.advance(width_);
}

}  // namespace bench
