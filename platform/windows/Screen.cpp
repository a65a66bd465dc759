/*
 * Keeps the screen's bounds in points and makes the composing surface, in device pixels, on first
 * use. A resize only drops that surface: the next surface() makes one of the new size, and
 * references taken earlier dangle.
 */
#include "windows/Screen.h"

#include "core/OutOfMemory.h"

namespace toolbox {

Screen::Screen(Host& host) : host_(host) { resize(host.screenWidth(), host.screenHeight(), host.scale()); }

std::string Screen::sizeFault(int width, int height) {
    if (width <= kLargest && height <= kLargest) return {};
    return std::to_string(width) + "x" + std::to_string(height) + " points, too large (the Toolbox's coordinates are " +
           "16-bit: " + std::to_string(kLargest) + " at most)";
}

Surface& Screen::surface() {
    if (!surface_) {
        const Rect& b = bounds();
        // Not filled: only what is composed is ever presented from it.
        auto pixels = pixelsOrEnd(host_, scale_.toDevice(b.right - b.left), scale_.toDevice(b.bottom - b.top),
                                  "the screen's composing surface");
        try {
            surface_ = std::make_unique<Surface>(std::move(pixels));
        } catch (const std::bad_alloc&) {
            outOfMemory("make the screen's composing surface");
        }
    }
    return *surface_;
}

Canvas Screen::canvas() {
    Surface& pixels = surface();
    // The right and bottom edges serve as width and height because the bounds start at 0, 0.
    return Canvas(pixels, scale_, bounds().right, bounds().bottom);
}

void Screen::resize(int width, int height, Scale scale) {
    scale_ = scale;
    // A Rect lists top, left, bottom, right. The casts keep the values only for sizes that
    // sizeFault() accepts.
    device_.gdRect = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    surface_.reset();
}

}  // namespace toolbox
