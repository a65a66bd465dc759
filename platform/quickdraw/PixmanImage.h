// An owning handle for a pixman image.
#pragma once

#include <pixman.h>

#include <memory>

namespace toolbox {

struct PixmanImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};

using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageUnref>;

}  // namespace toolbox
