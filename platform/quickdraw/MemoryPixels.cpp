/*
 * Has pixman allocate the pixels zeroed, and turns its null on failure into the exception
 * pixelsOrEnd catches.
 */
#include "quickdraw/MemoryPixels.h"

#include <new>

namespace toolbox {

MemoryPixels::MemoryPixels(int width, int height)
    : image_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {
    if (!image_) throw std::bad_alloc();
}

}  // namespace toolbox
