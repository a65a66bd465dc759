// A surface drawn in points: the painters' view of a port or of the screen's composing
// surface, whose pixels are device pixels. Each edge goes to its nearest device pixel, once,
// here, so that neighbouring fills tile exactly; an edge on the surface's far side in points
// goes to the surface's far side, which a port holds a pixel more of where its rounding asks
// for it.
#pragma once

#include "ToolboxTypes.h"
#include "quickdraw/Region.h"
#include "quickdraw/Scale.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class Canvas {
public:
    // `width` x `height` points of `surface`, at `scale`.
    Canvas(Surface& surface, Scale scale, int width, int height)
        : surface_(surface), scale_(scale), width_(width), height_(height) {}

    Surface& surface() const { return surface_; }
    Scale scale() const { return scale_; }

    // The device pixels of a box in points.
    pixman_box32_t toDevice(const pixman_box32_t& points) const;
    // A box in points less `by` points all round, the inset in whole device pixels
    // (`Scale::toDevice(by)`): a line a point wide is as wide everywhere. `by` may be negative.
    pixman_box32_t toDevice(const pixman_box32_t& points, int by) const;

    // Fills the box (points), inset by `by` points, as far as it lies inside the surface.
    void fill(const pixman_box32_t& box, uint32_t pixel, int by = 0) const;
    // The same, inside `clip` (points) only.
    void fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip, int by = 0) const;
    // Rounded rectangles (RoundRect), their radius and pen in points.
    void fillRoundRect(const pixman_box32_t& box, int radius, uint32_t pixel, int by = 0) const;
    void frameRoundRect(const pixman_box32_t& box, int radius, int pen, uint32_t pixel, int by = 0) const;

private:
    int edge(int points, int far, int deviceFar) const {
        return points == far ? deviceFar : scale_.toDevice(points);
    }

    Surface& surface_;
    Scale scale_;
    int width_, height_;
};

}  // namespace toolbox
