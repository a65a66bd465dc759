// The main screen: its device record, its scale, and the surface where the parts of the
// screen that no single port holds (the desktop, window frames, menus) are composed. Its
// bounds are points, the surface's pixels device pixels.
#pragma once

#include <memory>
#include <string>

#include "QuickDraw.h"
#include "host/Host.h"
#include "quickdraw/Canvas.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class Screen {
public:
    explicit Screen(Host& host);

    // A Rect's coordinates are 16-bit: a screen wider or taller than this many points cannot
    // be held.
    static constexpr int kLargest = 32767;
    // Empty when a screen of this size can be held; otherwise the size, said as too large.
    static std::string sizeFault(int width, int height);

    const Rect& bounds() const { return device_.gdRect; }
    Scale scale() const { return scale_; }
    GDHandle mainDevice() { return &devicePointer_; }

    // Made when first composed into: a screen covered by one window never needs it, and its
    // memory is never touched.
    Surface& surface();
    // The composing surface drawn in points.
    Canvas canvas();
    // The host's screen changed size or scale.
    void resize(int width, int height, Scale scale);

private:
    Host& host_;
    Scale scale_;
    std::unique_ptr<Surface> surface_;
    GDevice device_;
    GDevice* devicePointer_ = &device_;
};

}  // namespace toolbox
