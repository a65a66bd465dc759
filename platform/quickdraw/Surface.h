// A rectangle of x8r8g8b8 pixels: a port's buffer or the screen's composing surface.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>

#include "quickdraw/PixelBuffer.h"
#include "quickdraw/Region.h"

namespace toolbox {

class Surface {
public:
    // Pixels in `buffer`, as they are.
    explicit Surface(std::unique_ptr<PixelBuffer> buffer) : buffer_(std::move(buffer)) {}
    // Pixels in `buffer`, filled with `pixel`.
    Surface(std::unique_ptr<PixelBuffer> buffer, uint32_t pixel);
    // Pixels in the process's own memory.
    Surface(int width, int height, uint32_t pixel);

    int width() const { return pixman_image_get_width(image()); }
    int height() const { return pixman_image_get_height(image()); }
    uint32_t pixel(int x, int y) const;
    pixman_image_t* image() const { return buffer_->image(); }
    PixelBuffer& buffer() { return *buffer_; }

    // Fills the box, which must lie inside the surface.
    void fill(const pixman_box32_t& box, uint32_t pixel);
    // Fills what of the box lies inside both `clip` and the surface.
    void fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip);
    // Copies a box of `source` to (x, y) here; both must lie inside their surfaces.
    void copy(const Surface& source, const pixman_box32_t& from, int x, int y);
private:
    std::unique_ptr<PixelBuffer> buffer_;
};

// The pixel of a colour given in 16-bit components.
constexpr uint32_t pixelOf(uint16_t red, uint16_t green, uint16_t blue) {
    return 0xFF000000u | uint32_t(red >> 8) << 16 | uint32_t(green >> 8) << 8 | uint32_t(blue >> 8);
}

constexpr uint32_t kBlackPixel = pixelOf(0, 0, 0);
constexpr uint32_t kWhitePixel = pixelOf(0xFFFF, 0xFFFF, 0xFFFF);

}  // namespace toolbox
