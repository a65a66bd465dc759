// The main screen: its device record, and the surface where the parts of the screen that no
// single port holds (the desktop, window frames, menus) are composed.
#pragma once

#include <memory>

#include "QuickDraw.h"
#include "host/Host.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class Screen {
public:
    explicit Screen(Host& host);

    const Rect& bounds() const { return device_.gdRect; }
    GDHandle mainDevice() { return &devicePointer_; }

    // Made when first composed into: a screen covered by one window never needs it, and its
    // memory is never touched.
    Surface& surface();
    // The host's screen changed size.
    void resize(int width, int height);

private:
    Host& host_;
    std::unique_ptr<Surface> surface_;
    GDevice device_;
    GDevice* devicePointer_ = &device_;
};

}  // namespace toolbox
