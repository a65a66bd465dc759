// The X server's keymap and keyboard state, read through xkbcommon-x11 into the keyboard when
// the first key needs it: a run without keys loads neither library.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

#include "host/Keyboard.h"
#include "host/x11/XkbcommonX11Library.h"

namespace toolbox {

class X11Keymap {
public:
    // Gives `keyboard` the core keyboard's keymap and state (it keeps its own if the server
    // sends none). A process without the library ends here, in one line.
    void read(xcb_connection_t* connection, Keyboard& keyboard);
    // The core keyboard's XKB device, whose news the host follows; -1 before read().
    int32_t device() const { return device_; }

private:
    std::unique_ptr<const XkbcommonX11Library> x11_;
    int32_t device_ = -1;
};

}  // namespace toolbox
