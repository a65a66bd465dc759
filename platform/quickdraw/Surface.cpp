#include "quickdraw/Surface.h"

#include "quickdraw/Box.h"
#include "quickdraw/MemoryPixels.h"

namespace toolbox {

Surface::Surface(std::unique_ptr<PixelBuffer> buffer, uint32_t pixel) : buffer_(std::move(buffer)) {
    if (width() > 0 && height() > 0) fill({0, 0, width(), height()}, pixel);
}

Surface::Surface(int width, int height, uint32_t pixel)
    : Surface(std::make_unique<MemoryPixels>(width, height), pixel) {}

uint32_t Surface::pixel(int x, int y) const {
    const auto* bits = pixman_image_get_data(image());
    const int stride = pixman_image_get_stride(image()) / 4;
    return bits[y * stride + x];
}

void Surface::fill(const pixman_box32_t& box, uint32_t pixel) {
    pixman_image_t* target = buffer_->drawable(box, PixelBuffer::Drawing::replace);
    pixman_fill(pixman_image_get_data(target), pixman_image_get_stride(target) / 4, 32, box.x1, box.y1,
                box.x2 - box.x1, box.y2 - box.y1, pixel);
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
    pixman_image_t* target = buffer_->drawable({x, y, x + width, y + height}, PixelBuffer::Drawing::replace);
    pixman_image_t* origin = source.image();
    if (!pixman_blt(pixman_image_get_data(origin), pixman_image_get_data(target),
                    pixman_image_get_stride(origin) / 4, pixman_image_get_stride(target) / 4, 32, 32, from.x1,
                    from.y1, x, y, width, height))
        pixman_image_composite32(PIXMAN_OP_SRC, origin, nullptr, target, from.x1, from.y1, 0, 0, x, y, width,
                                 height);
}

}  // namespace toolbox
