// The X server's core keyboard as key input: its keymap read when a key first needs it and
// again after the server tells of a new one, its modifiers and group followed through XKB's
// news, and the keys held down, so that a repeat is told from a press.
#pragma once

#include <xcb/xcb.h>

#include <bitset>
#include <optional>

#include "host/Host.h"
#include "host/Keyboard.h"
#include "host/x11/X11Keymap.h"

namespace toolbox {

class X11Keys {
public:
    // Asks for XKB's news of the keyboard where the server has XKB (`xkbEvent`, its first
    // event; -1 where it has not: the keys then go as the keyboard's own keymap has them).
    void start(xcb_connection_t* connection, int xkbEvent);
    std::optional<KeyInput> translate(const xcb_key_press_event_t& event, bool pressed);
    // Follows `event` where it is XKB's news of the keyboard.
    void follow(const xcb_generic_event_t& event);
    // Keys let go of elsewhere are released here never.
    void focusLost() { down_.reset(); }

private:
    xcb_connection_t* connection_ = nullptr;
    int xkbEvent_ = -1;
    Keyboard keyboard_;
    X11Keymap keymap_;
    bool keymapCurrent_ = false;
    std::bitset<256> down_;
};

}  // namespace toolbox
