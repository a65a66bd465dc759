// A rectangle of x8r8g8b8 pixels: a port's buffer or the screen's composing surface. Every
// drawing is clipped to the surface: what lies outside it is left out, never written. Fills
// wait, as boxes, until the pixels are next read (a copy, text, a present): each pixel is then
// written once, with its last fill's colour, and not at all where it holds that already.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "quickdraw/ColourMap.h"
#include "quickdraw/PixelBuffer.h"
#include "quickdraw/Region.h"

namespace toolbox {

class Surface {
public:
    // Pixels in `buffer`, as they are.
    explicit Surface(std::unique_ptr<PixelBuffer> buffer);
    // Pixels in a buffer a PixelAllocator has just made (all black), to be `pixel` all over.
    // Nothing is written yet: see unwritten_.
    Surface(std::unique_ptr<PixelBuffer> buffer, uint32_t pixel);
    // Pixels in the process's own memory.
    Surface(int width, int height, uint32_t pixel);

    int width() const { return pixman_image_get_width(buffer_->image()); }
    int height() const { return pixman_image_get_height(buffer_->image()); }
    pixman_box32_t bounds() const { return {0, 0, width(), height()}; }
    // The pixel at (x, y), opaque; black outside the surface.
    uint32_t pixel(int x, int y) const;
    // The colour of every pixel, while the surface is all one colour.
    std::optional<uint32_t> solid() const;

    // The buffer, to tell it from others.
    const PixelBuffer& buffer() const { return *buffer_; }
    // The buffer for a host to read from: its memory holds every pixel as it was drawn.
    PixelBuffer& readable();

    // What of `area` (boxes placed where the surface's top-left pixel lies at (x, y)) may have
    // other pixels than when it was last taken: into `changed`, in the same place, and taken.
    // What was never taken, or was drawn other than by a fill, counts as changed.
    std::span<const pixman_box32_t> changes(std::span<const pixman_box32_t> area, int x, int y,
                                            std::vector<pixman_box32_t>& changed);
    // `area` (placed as for changes()) is taken as it is now: the display shows it.
    void taken(std::span<const pixman_box32_t> area, int x, int y);

    // Of `boxes` (placed as for changes()) as far as they lie inside the surface, the parts
    // known to be one colour each, into `fills` in the same place, and the rest into `pixels`
    // (which may overlap the fills where the boxes are too many to cut).
    void sort(std::span<const pixman_box32_t> boxes, int x, int y, std::vector<FilledBox>& fills,
              std::vector<pixman_box32_t>& pixels);

    // Fills what of the box lies inside the surface. Only what was not that colour is written.
    void fill(const pixman_box32_t& box, uint32_t pixel);
    // Fills what of the box lies inside both `clip` and the surface.
    void fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip);
    // Copies a box of `source` to (x, y) here, as far as it lies inside both surfaces.
    void copy(Surface& source, const pixman_box32_t& from, int x, int y);
    // The pixels to draw into, for drawings other than these (text), which change only what
    // of `area` lies inside the surface.
    pixman_image_t* drawable(const pixman_box32_t& area, PixelBuffer::Drawing drawing);

private:
    // Writes the fills waiting.
    void settle();
    // The drawing about to change `part` (inside the surface) no longer finds it unwritten.
    void claim(const pixman_box32_t& part, PixelBuffer::Drawing drawing);
    void write(const pixman_box32_t& part, uint32_t pixel);

    // The boxes of `area` inside the surface, in its coordinates, into pieces_.
    void localPieces(std::span<const pixman_box32_t> area, int x, int y);

    std::unique_ptr<PixelBuffer> buffer_;
    // The colours known of the pixels now, and as they were last taken: where both know the
    // same colour, nothing changed. A frame of bars paints the old band black and the bars
    // white, and changes only their edges.
    ColourMap colours_, taken_;
    // Room for the boxes being worked on, made once.
    std::vector<pixman_box32_t> pieces_, scratch_;
    // The fills not written yet, in the order they came, none inside a later one. colours_
    // knows the pixels as they are in memory, without these.
    std::vector<FilledBox> waiting_;
    // A part of the buffer never written since it was made: its memory is still black, and
    // every pixel there is `unwrittenPixel_`. A new port is one colour all over, and a
    // screen-sized port filled black and presented a band at a time is never written where
    // it stays black: a start-up writes no more than the first band.
    pixman_box32_t unwritten_{0, 0, 0, 0};
    uint32_t unwrittenPixel_ = 0;
};

// The pixel of a colour given in 16-bit components.
constexpr uint32_t pixelOf(uint16_t red, uint16_t green, uint16_t blue) {
    return 0xFF000000u | uint32_t(red >> 8) << 16 | uint32_t(green >> 8) << 8 | uint32_t(blue >> 8);
}

constexpr uint32_t kBlackPixel = pixelOf(0, 0, 0);
constexpr uint32_t kWhitePixel = pixelOf(0xFFFF, 0xFFFF, 0xFFFF);

}  // namespace toolbox
