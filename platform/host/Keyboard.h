// Keys to characters through xkbcommon, the same for every host whose server hands out an XKB
// keymap and the modifier and layout state that goes with it (X11, Wayland).
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace toolbox {

struct XkbUnref {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

using XkbContext = std::unique_ptr<xkb_context, XkbUnref>;
using XkbKeymap = std::unique_ptr<xkb_keymap, XkbUnref>;
using XkbState = std::unique_ptr<xkb_state, XkbUnref>;

class Keyboard {
public:
    Keyboard();

    // For the hosts that build their keymap themselves (xkbcommon-x11).
    xkb_context* context() const { return context_.get(); }

    // Takes both; the state must belong to the keymap. Either one null: no keymap.
    void setKeymap(XkbKeymap keymap, XkbState state);
    // A keymap in the XKB text format, as a Wayland compositor sends it (a trailing NUL is
    // allowed). False if it does not compile; the keymap that was there stays.
    bool setKeymap(std::string_view text);

    // The server's news of the modifiers and the layout.
    void updateMask(xkb_mod_mask_t depressed, xkb_mod_mask_t latched, xkb_mod_mask_t locked,
                    xkb_layout_index_t depressedLayout, xkb_layout_index_t latchedLayout,
                    xkb_layout_index_t lockedLayout);

    // The key's character and the modifiers held; nothing for a key that gives no character,
    // or while there is no keymap. Keycodes as X11 and Wayland number them (evdev + 8).
    std::optional<KeyInput> translate(xkb_keycode_t key, KeyInput::Phase phase) const;
    HostModifiers modifiers() const;
    // Whether the keymap lets the key repeat while held (Wayland repeats on the client's side).
    bool repeats(xkb_keycode_t key) const;

private:
    xkb_keysym_t commandKeysym(xkb_keycode_t key, xkb_keysym_t active) const;
    uint8_t toolboxCharacter(xkb_keysym_t sym) const;
    bool modActive(const char* name) const;

    XkbContext context_;
    XkbKeymap keymap_;
    XkbState state_;
    // Per layout of the keymap: whether its letter keys give Latin letters.
    std::vector<bool> latinLayouts_;
    // Where command keys come from when the keymap has no Latin layout at all.
    XkbKeymap usKeymap_;
    // The Toolbox's characters 0x80-0xFF as Unicode, sorted by code point.
    std::array<std::pair<char32_t, uint8_t>, 128> upperHalf_{};
};

}  // namespace toolbox
