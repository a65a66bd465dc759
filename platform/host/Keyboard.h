// Keys to characters through xkbcommon, the same for every host whose server hands out an XKB
// keymap and the modifier and layout state that goes with it (X11, Wayland). xkbcommon is
// loaded with the first keymap: a run in which no key is pressed does without it.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SharedLibrary.h"
#include "host/Host.h"

// xkbcommon, loaded when the first keymap comes (on X11, at the first key).
#define TOOLBOX_XKBCOMMON_FUNCTIONS(F)                                                                   \
    F(xkb_context_new) F(xkb_context_unref) F(xkb_context_set_log_level) F(xkb_keymap_new_from_names)    \
    F(xkb_keymap_new_from_buffer) F(xkb_keymap_unref) F(xkb_keymap_num_layouts) F(xkb_keymap_min_keycode) \
    F(xkb_keymap_max_keycode) F(xkb_keymap_key_get_syms_by_level) F(xkb_keymap_key_get_name)              \
    F(xkb_keymap_key_by_name) F(xkb_keymap_key_repeats) F(xkb_state_new) F(xkb_state_unref)              \
    F(xkb_state_update_mask) F(xkb_state_mod_name_is_active) F(xkb_state_key_get_one_sym)                 \
    F(xkb_state_key_get_layout) F(xkb_state_key_get_level) F(xkb_keysym_to_utf32)

namespace toolbox {

// A keymap handed over as a file (a Wayland compositor's keymap event: a descriptor and the
// size it announces), read only as far as the file holds: what a compositor announces is its
// word, and a mapping that ran past the file's end would end the process with SIGBUS.
//
// No keymap is anywhere near this; a compositor that announces more is not believed.
constexpr uint32_t kLargestKeymap = 16u << 20;

// The `size` bytes the file `fd` holds from its start; nothing, with what is wrong in `cause`,
// when it holds fewer, is no file, or announces more than a keymap can be.
std::optional<std::string> readKeymapFile(int fd, uint32_t size, std::string& cause);

struct XkbcommonFunctions {
    static constexpr const char* kSoname = "libxkbcommon.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_XKBCOMMON_FUNCTIONS)
};
using XkbcommonLibrary = LoadedLibrary<XkbcommonFunctions>;

using XkbContext = std::unique_ptr<xkb_context, ReleaseThrough<XkbcommonLibrary, &XkbcommonLibrary::xkb_context_unref>>;
using XkbKeymap = std::unique_ptr<xkb_keymap, ReleaseThrough<XkbcommonLibrary, &XkbcommonLibrary::xkb_keymap_unref>>;
using XkbState = std::unique_ptr<xkb_state, ReleaseThrough<XkbcommonLibrary, &XkbcommonLibrary::xkb_state_unref>>;

class Keyboard {
public:
    // For the hosts that build their keymap themselves (xkbcommon-x11): the library, loaded on
    // the first call (a process without it ends there, in one line), and its context. Handles
    // made with them must go before the keyboard does.
    const XkbcommonLibrary& library();
    xkb_context* context();
    XkbKeymap own(xkb_keymap* keymap) { return XkbKeymap(keymap, {&library()}); }
    XkbState own(xkb_state* state) { return XkbState(state, {&library()}); }

    // Takes both; the state must belong to the keymap. Either one null: no keymap.
    void setKeymap(XkbKeymap keymap, XkbState state);
    // A keymap in the XKB text format, as a Wayland compositor sends it (a trailing NUL is
    // allowed). False if it does not compile; the keymap that was there stays.
    bool setKeymap(std::string_view text);
    // The same handed over in a file of `size` bytes (KeymapFile.h): false, with why in
    // `cause`, when the file holds less or the keymap does not compile.
    bool setKeymapFile(int fd, uint32_t size, std::string& cause);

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

    // Declared first, so that it goes last, after everything made with it.
    std::unique_ptr<const XkbcommonLibrary> xkb_;
    XkbContext context_;
    XkbKeymap keymap_;
    XkbState state_;
    // Per layout of the keymap: whether its letter keys give Latin letters.
    std::vector<bool> latinLayouts_;
    // Where command keys come from when the keymap has no Latin layout at all.
    XkbKeymap usKeymap_;
};

}  // namespace toolbox
