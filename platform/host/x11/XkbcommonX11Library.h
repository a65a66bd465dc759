// xkbcommon-x11, loaded at the first key: the X server's keymap read into xkbcommon.
#pragma once

#include <xkbcommon/xkbcommon-x11.h>

#include "core/SharedLibrary.h"

#define TOOLBOX_XKBCOMMON_X11_FUNCTIONS(F) \
    F(xkb_x11_get_core_keyboard_device_id) F(xkb_x11_keymap_new_from_device) F(xkb_x11_state_new_from_device)

namespace toolbox {

struct XkbcommonX11Functions {
    static constexpr const char* kSoname = "libxkbcommon-x11.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_XKBCOMMON_X11_FUNCTIONS)
};
using XkbcommonX11Library = LoadedLibrary<XkbcommonX11Functions>;

}  // namespace toolbox
