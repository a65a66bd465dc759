// A drawing environment: a buffer of pixels in local coordinates (top-left at 0, 0), its
// colours, what has been drawn since the last flush, and the update clip while one is open.
// Its bounds are points; its pixels are device pixels, the bounds times the scale, rounded
// up (Scale::deviceCovering).
#pragma once

#include "ToolboxTypes.h"
#include "quickdraw/Canvas.h"
#include "quickdraw/Region.h"
#include "quickdraw/Scale.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class Port {
public:
    // Pixels from `memory`: a window's port lives where the display can read it.
    Port(PixelAllocator& memory, int width, int height, Scale scale = {});

    const Rect& bounds() const { return bounds_; }
    Scale scale() const { return scale_; }
    Surface& pixels() { return pixels_; }
    const Surface& pixels() const { return pixels_; }
    // The pixels drawn in points.
    Canvas canvas() { return Canvas(pixels_, scale_, bounds_.right, bounds_.bottom); }

    void setForeColor(const RGBColor& c) { fore_ = pixelOf(c.red, c.green, c.blue); }
    void setBackColor(const RGBColor& c) { back_ = pixelOf(c.red, c.green, c.blue); }
    uint32_t foreColor() const { return fore_; }
    uint32_t backColor() const { return back_; }

    // Fills the part of `r` inside the port (and inside the update clip, if one is open).
    void fill(const Rect& r, uint32_t pixel);

    // Drawing is limited to `clip` until the clip is closed; the region must outlive it.
    void openClip(const Region* clip) { clip_ = clip; }
    void closeClip() { clip_ = nullptr; }

    // A box that holds everything drawn since the last flush.
    const pixman_box32_t& unflushed() const { return unflushed_; }
    // After a flush of `flushed`: what it covered needs no flush any more.
    void markFlushed(const pixman_box32_t& flushed);

    // New size; what fits is kept, the rest is the background colour.
    void resize(int width, int height) { resize(width, height, scale_); }
    // New size and scale: at another scale nothing is kept, all of it is the background colour.
    void resize(int width, int height, Scale scale);

private:
    PixelAllocator& memory_;
    Scale scale_;
    Surface pixels_;
    Rect bounds_;
    uint32_t fore_;
    uint32_t back_;
    const Region* clip_ = nullptr;
    pixman_box32_t unflushed_{0, 0, 0, 0};
};

}  // namespace toolbox
