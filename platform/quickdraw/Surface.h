// A rectangle of x8r8g8b8 pixels: a port's buffer or the screen.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>

#include "quickdraw/Region.h"

namespace toolbox {

class Surface {
public:
    // Pixels of its own, filled with `pixel`.
    Surface(int width, int height, uint32_t pixel);
    // Pixels owned by someone else (a host's screen), borrowed for the surface's life.
    Surface(pixman_image_t* borrowed);

    int width() const { return pixman_image_get_width(image_.get()); }
    int height() const { return pixman_image_get_height(image_.get()); }
    uint32_t pixel(int x, int y) const;
    pixman_image_t* image() const { return image_.get(); }

    // Fills the box, which must lie inside the surface.
    void fill(const pixman_box32_t& box, uint32_t pixel);
    // Fills what of the box lies inside both `clip` and the surface.
    void fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip);
    // Copies a box of `source` to (x, y) here; both must lie inside their surfaces.
    void copy(const Surface& source, const pixman_box32_t& from, int x, int y);

private:
    struct Unref {
        void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
    };
    std::unique_ptr<pixman_image_t, Unref> image_;
};

// The pixel of a colour given in 16-bit components.
constexpr uint32_t pixelOf(uint16_t red, uint16_t green, uint16_t blue) {
    return 0xFF000000u | uint32_t(red >> 8) << 16 | uint32_t(green >> 8) << 8 | uint32_t(blue >> 8);
}

}  // namespace toolbox
