#include "windows/Screen.h"

namespace toolbox {

Screen::Screen(Host& host) : host_(host) { resize(host.screenWidth(), host.screenHeight()); }

Surface& Screen::surface() {
    if (!surface_) {
        const Rect& b = bounds();
        // Not filled: only what is composed is ever presented from it.
        surface_ = std::make_unique<Surface>(host_.allocate(b.right - b.left, b.bottom - b.top));
    }
    return *surface_;
}

void Screen::resize(int width, int height) {
    device_.gdRect = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    surface_.reset();
}

}  // namespace toolbox
