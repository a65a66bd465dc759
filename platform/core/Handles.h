// Owning handles for the C libraries' objects the Toolbox keeps.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <memory>

namespace toolbox {

// Drops one reference; pixman frees the image only when the last one goes, so another holder can
// keep it alive.
struct PixmanImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
struct SdlSurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
// Also frees the surface SDL_GetWindowSurface gave for the window, so that one must never go into
// an SdlSurface.
struct SdlWindowDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageUnref>;
using SdlSurface = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;
using SdlWindow = std::unique_ptr<SDL_Window, SdlWindowDestroy>;

}  // namespace toolbox
