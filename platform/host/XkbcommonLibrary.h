// xkbcommon, loaded when the first keymap comes (on X11, at the first key).
#pragma once

#include <xkbcommon/xkbcommon.h>

#include "core/SharedLibrary.h"

// Lists the xkbcommon calls for XkbcommonFunctions, which passes the list on as a macro to be
// applied to each name. They build a keymap from names or from a buffer, follow modifiers and
// layout in a state, and turn keys into keysyms and UTF-32. Contexts, keymaps and states are
// reference counted, so their unref calls are listed too.
#define TOOLBOX_XKBCOMMON_FUNCTIONS(F)                                                                   \
    F(xkb_context_new) F(xkb_context_unref) F(xkb_context_set_log_level) F(xkb_keymap_new_from_names)    \
    F(xkb_keymap_new_from_buffer) F(xkb_keymap_unref) F(xkb_keymap_num_layouts) F(xkb_keymap_min_keycode) \
    F(xkb_keymap_max_keycode) F(xkb_keymap_key_get_syms_by_level) F(xkb_keymap_key_get_name)              \
    F(xkb_keymap_key_by_name) F(xkb_keymap_key_repeats) F(xkb_state_new) F(xkb_state_unref)              \
    F(xkb_state_update_mask) F(xkb_state_mod_name_is_active) F(xkb_state_key_get_one_sym)                 \
    F(xkb_state_key_get_layout) F(xkb_state_key_get_level) F(xkb_keysym_to_utf32)

namespace toolbox {

struct XkbcommonFunctions {
    static constexpr const char* kSoname = "libxkbcommon.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_XKBCOMMON_FUNCTIONS)
};
using XkbcommonLibrary = LoadedLibrary<XkbcommonFunctions>;

}  // namespace toolbox
