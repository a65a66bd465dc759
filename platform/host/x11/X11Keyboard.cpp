#include "host/x11/X11Keyboard.h"

#include <xkbcommon/xkbcommon-x11.h>

#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

void X11Keymap::read(xcb_connection_t* c, Keyboard& keyboard) {
    // xkbcommon first, which xkbcommon-x11 needs: a failure names the library that failed.
    xkb_context* const context = keyboard.context();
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
    if (state) keyboard.setKeymap(std::move(keymap), std::move(state));
}

void X11Keys::start(xcb_connection_t* c, int xkbEvent) {
    connection_ = c;
    xkbEvent_ = xkbEvent;
    if (xkbEvent_ < 0) return;
    xcb_discard_reply(c, xcb_xkb_use_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION).sequence);
    // A key held down repeats as presses alone, so that a repeat can be told from a press.
    constexpr uint32_t kRepeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, kRepeat, kRepeat, 0, 0, 0).sequence);
    constexpr uint16_t kNews =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, kNews, 0, kNews, 0xFF, 0xFF, nullptr);
}

void X11Keys::follow(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7F) != xkbEvent_) return;
    // Every XKB event shares this start: its kind, then the device it concerns.
    struct Head {
        uint8_t response_type, xkbType;
        uint16_t sequence;
        xcb_timestamp_t time;
        uint8_t deviceID;
    };
    const auto& head = reinterpret_cast<const Head&>(event);
    if (keymap_.device() >= 0 && head.deviceID != keymap_.device()) return;
    switch (head.xkbType) {
    case XCB_XKB_STATE_NOTIFY: {
        const auto& s = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        keyboard_.updateMask(s.baseMods, s.latchedMods, s.lockedMods, uint32_t(s.baseGroup),
                             uint32_t(s.latchedGroup), uint32_t(s.lockedGroup));
        break;
    }
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY: keymapCurrent_ = false; break;
    default: break;
    }
}

std::optional<KeyInput> X11Keys::translate(const xcb_key_press_event_t& event, bool pressed) {
    // The keymap is read when it is first needed: start-up does not wait for it.
    if (!keymapCurrent_ && xkbEvent_ >= 0) {
        keymap_.read(connection_, keyboard_);
        keymapCurrent_ = true;
    }
    const uint8_t key = event.detail;
    KeyInput::Phase phase = KeyInput::Phase::up;
    if (pressed) phase = down_[key] ? KeyInput::Phase::repeat : KeyInput::Phase::down;
    down_[key] = pressed;
    return keyboard_.translate(key, phase);
}

}  // namespace toolbox
