#include "quickdraw/Surface.h"

#include <new>

#include "quickdraw/Box.h"

namespace toolbox {

Surface::Surface(int width, int height, uint32_t pixel)
    : image_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {
    if (!image_) throw std::bad_alloc();
    if (width > 0 && height > 0) fill({0, 0, width, height}, pixel);
}

Surface::Surface(pixman_image_t* borrowed) : image_(pixman_image_ref(borrowed)) {}

uint32_t Surface::pixel(int x, int y) const {
    const auto* bits = pixman_image_get_data(image_.get());
    const int stride = pixman_image_get_stride(image_.get()) / 4;
    return bits[y * stride + x];
}

void Surface::fill(const pixman_box32_t& box, uint32_t pixel) {
    pixman_fill(pixman_image_get_data(image_.get()), pixman_image_get_stride(image_.get()) / 4, 32, box.x1,
                box.y1, box.x2 - box.x1, box.y2 - box.y1, pixel);
}

void Surface::fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip) {
    // Box by box rather than through a region: painting here allocates nothing.
    const pixman_box32_t inside = intersection(box, {0, 0, width(), height()});
    if (isEmpty(inside)) return;
    for (const auto& c : clip.boxes()) {
        const auto part = intersection(inside, c);
        if (!isEmpty(part)) fill(part, pixel);
    }
}

void Surface::copy(const Surface& source, const pixman_box32_t& from, int x, int y) {
    const int width = from.x2 - from.x1, height = from.y2 - from.y1;
    if (!pixman_blt(pixman_image_get_data(source.image_.get()), pixman_image_get_data(image_.get()),
                    pixman_image_get_stride(source.image_.get()) / 4, pixman_image_get_stride(image_.get()) / 4, 32,
                    32, from.x1, from.y1, x, y, width, height))
        pixman_image_composite32(PIXMAN_OP_SRC, source.image_.get(), nullptr, image_.get(), from.x1, from.y1, 0, 0, x,
                                 y, width, height);
}

}  // namespace toolbox
