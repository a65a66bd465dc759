// What tests look at inside the running Toolbox that no call of the program shows: a
// window's own port, and where its content lies on the screen. For tests only.
#pragma once

#include "Windows.h"
#include "state/Managers.h"
#include "windows/WindowManager.h"

struct ToolboxTestView {
    static const toolbox::Surface& portPixels(WindowRef w) { return toolbox::windowManager().find(w)->port().pixels(); }
    static const Rect& content(WindowRef w) { return toolbox::windowManager().find(w)->content(); }
};
