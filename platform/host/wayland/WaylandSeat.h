// The compositor's first seat: its keyboard and its pointer, made and given back as the seat's
// capabilities come and go.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "host/Host.h"
#include "host/Keyboard.h"
#include "host/wayland/WaylandHandles.h"

namespace toolbox {

// The seat's keyboard: the compositor's keymap and modifier state go to Keyboard, keys become
// key input, and a key held down repeats on our side, at the rate and after the delay the
// compositor asks for, as Wayland leaves repeating to its clients.
class WaylandKeyboard {
public:
    WaylandKeyboard(WlKeyboard keyboard, Keyboard& keys, std::deque<HostInput>& inputs);
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // When the key held down next repeats; nothing while none repeats.
    std::optional<Instant> repeatDue() const;
    // Queues the repeat due by `now`, if one is.
    void repeat(Instant now);
    // The surface has the keyboard's focus: keys may come.
    bool focused() const { return focused_; }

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
    bool focused_ = false;
    Instant nextRepeat_{};
};

// The seat's pointer: the left button and motion over the surface become mouse input, and the
// cursor is hidden over the surface while the Toolbox wants it hidden.
class WaylandPointer {
public:
    WaylandPointer(WlPointer pointer, const Keyboard& keys, std::deque<HostInput>& inputs, bool cursorVisible);
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // Hidden: no cursor image over the surface, set on every enter. Shown: whatever the
    // compositor shows, as we set none of our own; a cursor hidden while the pointer is over
    // the surface comes back when the pointer next enters it.
    void setCursorVisible(bool visible);
    // The pointer is over the surface: its motion and buttons may come.
    bool inside() const { return inside_; }

private:
    static void enter(void* pointer, wl_pointer*, uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y);
    static void leave(void* pointer, wl_pointer*, uint32_t serial, wl_surface*);
    static void motion(void* pointer, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y);
    static void button(void* pointer, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state);
    void hideCursor();
    void moved(wl_fixed_t x, wl_fixed_t y);

    WlPointer pointer_;
    const Keyboard& keys_;
    std::deque<HostInput>& inputs_;
    bool cursorVisible_;
    bool inside_ = false;
    uint32_t enterSerial_ = 0;
    int x_ = 0, y_ = 0;
};

class WaylandSeat {
public:
    WaylandSeat(WlSeat seat, Keyboard& keys, std::deque<HostInput>& inputs);
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    std::optional<Instant> repeatDue() const { return keyboard_ ? keyboard_->repeatDue() : std::nullopt; }
    void repeat(Instant now) {
        if (keyboard_) keyboard_->repeat(now);
    }
    void setCursorVisible(bool visible);
    // Input may come for the surface: it has the keyboard's focus, or the pointer is over it.
    // A device gives none before its enter, which tells of the focus it brings.
    bool mayDeliver() const { return (keyboard_ && keyboard_->focused()) || (pointer_ && pointer_->inside()); }

private:
    static void capabilities(void* seat, wl_seat*, uint32_t capabilities);

    // Declared first, so that the devices go before it.
    WlSeat seat_;
    Keyboard& keys_;
    std::deque<HostInput>& inputs_;
    std::unique_ptr<WaylandKeyboard> keyboard_;
    std::unique_ptr<WaylandPointer> pointer_;
    bool cursorVisible_ = true;
};

}  // namespace toolbox
