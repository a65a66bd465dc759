/*
 * Turns boxes in points into device pixels and passes them to the surface or the rounded rectangle
 * painters. Both fills and both rounded shapes go through toDevice, so they agree on where an edge
 * lies.
 */
#include "quickdraw/Canvas.h"

#include "quickdraw/Box.h"
#include "quickdraw/RoundRect.h"

namespace toolbox {

pixman_box32_t Canvas::toDevice(const pixman_box32_t& b) const {
    if (scale_.unit()) return b;
    return {edge(b.x1, width_, surface_.width()), edge(b.y1, height_, surface_.height()),
            edge(b.x2, width_, surface_.width()), edge(b.y2, height_, surface_.height())};
}

pixman_box32_t Canvas::toDevice(const pixman_box32_t& b, int by) const {
    // The order matters: insetting in points first would let rounding make a line thicker on one
    // side than on another.
    return inset(toDevice(b), scale_.toDevice(by));
}

void Canvas::fill(const pixman_box32_t& box, uint32_t pixel, int by) const {
    surface_.fill(toDevice(box, by), pixel);
}

void Canvas::fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip, int by) const {
    // Box by box rather than through a region: painting allocates nothing.
    const pixman_box32_t device = toDevice(box, by);
    for (const auto& c : clip.boxes()) {
        // Clip boxes are converted by the same rule as the fill, so adjoining clip boxes leave no
        // gap.
        const auto part = intersection(device, toDevice(c));
        if (!isEmpty(part)) surface_.fill(part, pixel);
    }
}

void Canvas::fillRoundRect(const pixman_box32_t& box, int radius, uint32_t pixel, int by) const {
    // The radius shrinks with the inset, so the curves stay parallel: radius 8 inset by 1 is drawn
    // with radius 7.
    toolbox::fillRoundRect(surface_, toDevice(box, by), scale_.toDevice(radius - by), pixel);
}

void Canvas::frameRoundRect(const pixman_box32_t& box, int radius, int pen, uint32_t pixel, int by) const {
    toolbox::frameRoundRect(surface_, toDevice(box, by), scale_.toDevice(radius - by), scale_.toDevice(pen), pixel);
}

}  // namespace toolbox
