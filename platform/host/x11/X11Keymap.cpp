/*
 * Fetches the core keyboard's keymap and state from the X server in steps, each needing the one
 * before, and hands them over together at the end.
 */
#include "host/x11/X11Keymap.h"

#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

void X11Keymap::read(xcb_connection_t* c, Keyboard& keyboard) {
    // xkbcommon first, which xkbcommon-x11 needs: a failure names the library that failed.
    xkb_context* const context = keyboard.context();
    // Loaded by the first read and kept for later ones.
    if (!x11_) {
        std::string cause;
        x11_ = XkbcommonX11Library::load(cause);
        if (!x11_) fatal(cause + ": keys cannot be read");
    }
    device_ = x11_->xkb_x11_get_core_keyboard_device_id(c);
    if (device_ < 0) return;
    XkbKeymap keymap =
        keyboard.own(x11_->xkb_x11_keymap_new_from_device(context, c, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return;
    XkbState state = keyboard.own(x11_->xkb_x11_state_new_from_device(keymap.get(), c, device_));
    // A failure at any earlier step leaves the keyboard untouched, though device_ has already been
    // overwritten.
    if (state) keyboard.setKeymap(std::move(keymap), std::move(state));
}

}  // namespace toolbox
