// The X server's core keyboard as key input: XKB's news of it followed, its keymap read
// through xkbcommon-x11 (loaded at the first key) into the shared Keyboard, and the keys held
// down, so that a repeat is told from a press.
#pragma once

// xcb's XKB header, which names a field `explicit`: C++ reserves the word.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#define TOOLBOX_XKBCOMMON_X11_FUNCTIONS(F) \
    F(xkb_x11_get_core_keyboard_device_id) F(xkb_x11_keymap_new_from_device) F(xkb_x11_state_new_from_device)

#include <xkbcommon/xkbcommon-x11.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <bitset>
#include <optional>

#include "core/SharedLibrary.h"
#include "host/Keyboard.h"
#include "host/Host.h"

namespace toolbox {

// xkbcommon-x11, loaded at the first key: the X server's keymap read into xkbcommon.
struct XkbcommonX11Functions {
    static constexpr const char* kSoname = "libxkbcommon-x11.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_XKBCOMMON_X11_FUNCTIONS)
};
using XkbcommonX11Library = LoadedLibrary<XkbcommonX11Functions>;

// The X server's keymap and keyboard state, read through xkbcommon-x11 into the keyboard when
// the first key needs it: a run without keys loads neither library.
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

// The X server's core keyboard as key input: its keymap read when a key first needs it and
// again after the server tells of a new one, its modifiers and group followed through XKB's
// news, and the keys held down, so that a repeat is told from a press.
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
