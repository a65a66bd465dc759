// Pixels in the process's own memory, for surfaces no display reads and hosts that cannot
// share memory with one.
#pragma once

#include "quickdraw/PixmanImage.h"
#include "quickdraw/PixelBuffer.h"

namespace toolbox {

class MemoryPixels final : public PixelBuffer {
public:
    MemoryPixels(int width, int height);
    pixman_image_t* drawable() override { return image_.get(); }
    pixman_image_t* image() const override { return image_.get(); }

private:
    PixmanImage image_;
};

}  // namespace toolbox
