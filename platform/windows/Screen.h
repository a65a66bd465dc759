// The main screen: the host's full-screen surface and the device record that describes it.
#pragma once

#include "QuickDraw.h"
#include "host/Host.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class Screen {
public:
    explicit Screen(Host& host);

    Surface& surface() { return surface_; }
    const Rect& bounds() const { return device_.gdRect; }
    GDHandle mainDevice() { return &devicePointer_; }

private:
    Surface surface_;
    GDevice device_;
    GDevice* devicePointer_ = &device_;
};

}  // namespace toolbox
