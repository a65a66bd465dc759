// The seat's keyboard: the compositor's keymap and modifier state go to Keyboard, keys become
// key input, and a key held down repeats on our side, at the rate and after the delay the
// compositor asks for, as Wayland leaves repeating to its clients.
#pragma once

#include <deque>
#include <optional>

#include "host/Host.h"
#include "host/Keyboard.h"
#include "host/wayland/WaylandHandles.h"

namespace toolbox {

class WaylandKeyboard {
public:
    WaylandKeyboard(WlKeyboard keyboard, Keyboard& keys, std::deque<HostInput>& inputs);
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // When the key held down next repeats; nothing while none repeats.
    std::optional<Instant> repeatDue() const;
    // Queues the repeat due by `now`, if one is.
    void repeat(Instant now);

private:
    static void keymap(void* keyboard, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size);
    static void enter(void* keyboard, wl_keyboard*, uint32_t serial, wl_surface*, wl_array* keys);
    static void leave(void* keyboard, wl_keyboard*, uint32_t serial, wl_surface*);
    static void key(void* keyboard, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t key, uint32_t state);
    static void modifiers(void* keyboard, wl_keyboard*, uint32_t serial, uint32_t depressed, uint32_t latched,
                          uint32_t locked, uint32_t group);
    static void repeatInfo(void* keyboard, wl_keyboard*, int32_t rate, int32_t delay);

    WlKeyboard keyboard_;
    Keyboard& keys_;
    std::deque<HostInput>& inputs_;
    // Repeats a second and the delay before the first, in ms: the protocol's own example until
    // the compositor tells its own (seat version 4 and later); a rate of 0 repeats nothing.
    int32_t rate_ = 25, delay_ = 600;
    std::optional<xkb_keycode_t> repeating_;
    bool keymapRefused_ = false;
    Instant nextRepeat_{};
};

}  // namespace toolbox
