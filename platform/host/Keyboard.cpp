#include "host/Keyboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "core/ErrorLine.h"
#include "text/CharacterSet.h"

namespace toolbox {

namespace {

bool isAsciiCharacter(const XkbcommonLibrary& xkb, xkb_keysym_t sym) {
    const char32_t c = xkb.xkb_keysym_to_utf32(sym);
    return c >= 0x20 && c < 0x7F;
}

xkb_keysym_t keysymAt(const XkbcommonLibrary& xkb, xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                      xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    return xkb.xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms) == 1 ? syms[0] : XKB_KEY_NoSymbol;
}

// Whether some key of the layout gives a Latin letter unshifted: true of us, fr or de, not of
// ru or gr, whose letter keys give their own script (and gr's Q key a semicolon).
bool isLatinLayout(const XkbcommonLibrary& xkb, xkb_keymap* keymap, xkb_layout_index_t layout) {
    for (xkb_keycode_t key = xkb.xkb_keymap_min_keycode(keymap); key <= xkb.xkb_keymap_max_keycode(keymap); ++key) {
        const xkb_keysym_t sym = keysymAt(xkb, keymap, key, layout, 0);
        if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return true;
    }
    return false;
}

}  // namespace

const XkbcommonLibrary& Keyboard::library() {
    if (!xkb_) {
        std::string cause;
        xkb_ = XkbcommonLibrary::load(cause);
        if (!xkb_) fatal(cause + ": keys cannot be read");
    }
    return *xkb_;
}

xkb_context* Keyboard::context() {
    if (!context_) {
        const XkbcommonLibrary& xkb = library();
        context_ = XkbContext(xkb.xkb_context_new(XKB_CONTEXT_NO_FLAGS), {&xkb});
        if (!context_) throw std::bad_alloc();
        // The keymaps come from the display server; a host that cannot use one says so itself,
        // in one line, instead of the compiler's pages of diagnostics.
        xkb.xkb_context_set_log_level(context_.get(), XKB_LOG_LEVEL_CRITICAL);
    }
    return context_.get();
}

void Keyboard::setKeymap(XkbKeymap keymap, XkbState state) {
    latinLayouts_.clear();
    usKeymap_.reset();
    if (!keymap || !state) {
        state_.reset();
        keymap_.reset();
        return;
    }
    keymap_ = std::move(keymap);
    state_ = std::move(state);
    const XkbcommonLibrary& xkb = library();
    for (xkb_layout_index_t layout = 0; layout < xkb.xkb_keymap_num_layouts(keymap_.get()); ++layout)
        latinLayouts_.push_back(isLatinLayout(xkb, keymap_.get(), layout));
    if (std::ranges::none_of(latinLayouts_, [](bool latin) { return latin; })) {
        const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
        usKeymap_ = own(xkb.xkb_keymap_new_from_names(context(), &us, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
}

bool Keyboard::setKeymap(std::string_view text) {
    // The compiler takes the text without the NUL that ends it.
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    XkbKeymap keymap = own(library().xkb_keymap_new_from_buffer(context(), text.data(), text.size(),
                                                                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return false;
    XkbState state = own(xkb_->xkb_state_new(keymap.get()));
    if (!state) return false;
    setKeymap(std::move(keymap), std::move(state));
    return true;
}

bool Keyboard::setKeymapFile(int fd, uint32_t size, std::string& cause) {
    const auto text = readKeymapFile(fd, size, cause);
    if (!text) return false;
    if (setKeymap(*text)) return true;
    cause = "it does not compile";
    return false;
}

void Keyboard::updateMask(xkb_mod_mask_t depressed, xkb_mod_mask_t latched, xkb_mod_mask_t locked,
                          xkb_layout_index_t depressedLayout, xkb_layout_index_t latchedLayout,
                          xkb_layout_index_t lockedLayout) {
    if (state_)
        xkb_->xkb_state_update_mask(state_.get(), depressed, latched, locked, depressedLayout, latchedLayout, lockedLayout);
}

bool Keyboard::modActive(const char* name) const {
    return xkb_->xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

HostModifiers Keyboard::modifiers() const {
    if (!state_) return {};
    return HostModifiers{modActive(XKB_MOD_NAME_CTRL) || modActive(XKB_MOD_NAME_LOGO), modActive(XKB_MOD_NAME_ALT),
                         modActive(XKB_MOD_NAME_SHIFT)};
}

bool Keyboard::repeats(xkb_keycode_t key) const { return keymap_ && xkb_->xkb_keymap_key_repeats(keymap_.get(), key) == 1; }

std::optional<KeyInput> Keyboard::translate(xkb_keycode_t key, KeyInput::Phase phase) const {
    if (!state_) return std::nullopt;
    const HostModifiers held = modifiers();
    // The keysym, not the state's character: that one is already a control code under Ctrl.
    xkb_keysym_t sym = xkb_->xkb_state_key_get_one_sym(state_.get(), key);
    if (held.command) sym = commandKeysym(key, sym);
    const uint8_t character = toolboxCharacter(sym);
    if (!character) return std::nullopt;
    return KeyInput{phase, character, held};
}

// Command keys are Latin letters and ASCII signs, whatever script the layout types: a layout
// without Latin letters, or a key whose character is not ASCII, takes the character of the first
// Latin layout of the keymap at the same shift level, as desktop toolkits match their shortcuts.
// A keymap without any Latin layout takes them from the US layout, key by key name.
xkb_keysym_t Keyboard::commandKeysym(xkb_keycode_t key, xkb_keysym_t active) const {
    const XkbcommonLibrary& xkb = *xkb_;
    const xkb_layout_index_t layout = xkb.xkb_state_key_get_layout(state_.get(), key);
    if (layout == XKB_LAYOUT_INVALID || layout >= latinLayouts_.size()) return active;
    if (latinLayouts_[layout] && isAsciiCharacter(xkb, active)) return active;
    const xkb_level_index_t level = xkb.xkb_state_key_get_level(state_.get(), key, layout);
    for (xkb_layout_index_t other = 0; other < latinLayouts_.size(); ++other) {
        if (other == layout || !latinLayouts_[other]) continue;
        const xkb_keysym_t sym = keysymAt(xkb, keymap_.get(), key, other, level);
        if (isAsciiCharacter(xkb, sym)) return sym;
    }
    if (usKeymap_)
        if (const char* name = xkb.xkb_keymap_key_get_name(keymap_.get(), key)) {
            const xkb_keycode_t usKey = xkb.xkb_keymap_key_by_name(usKeymap_.get(), name);
            const xkb_keysym_t sym = keysymAt(xkb, usKeymap_.get(), usKey, 0, level);
            if (isAsciiCharacter(xkb, sym)) return sym;
        }
    return active;
}

uint8_t Keyboard::toolboxCharacter(xkb_keysym_t sym) const {
    switch (sym) {
    case XKB_KEY_Return: return 0x0D;
    case XKB_KEY_KP_Enter: return 0x03;
    case XKB_KEY_Escape: return 0x1B;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return 0x09;  // Shift+Tab
    case XKB_KEY_BackSpace: return 0x08;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return 0x7F;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return 0x1C;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return 0x1D;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return 0x1E;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return 0x1F;
    default: break;
    }
    const char32_t c = xkb_->xkb_keysym_to_utf32(sym);
    if (c < 0x80) return c >= 0x20 && c < 0x7F ? static_cast<uint8_t>(c) : 0;
    return characterOf(c);
}

std::optional<std::string> readKeymapFile(int fd, uint32_t size, std::string& cause) {
    const std::string announced = std::to_string(size) + " bytes it announces";
    if (size > kLargestKeymap) {
        cause = "it announces " + std::to_string(size) + " bytes, more than a keymap holds";
        return std::nullopt;
    }
    struct stat file{};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        cause = "it comes in no file";
        return std::nullopt;
    }
    // Read, not mapped: a file that the compositor shortens meanwhile gives a short read, not
    // a signal.
    std::string text(size, '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = pread(fd, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            cause = std::string("its file cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) {
            cause = "its file holds " + std::to_string(done) + " of the " + announced;
            return std::nullopt;
        }
        done += size_t(n);
    }
    return text;
}

}  // namespace toolbox
