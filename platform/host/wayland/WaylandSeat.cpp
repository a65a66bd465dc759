/*
 * Turns what the seat's keyboard and pointer do into inputs at the end of one shared queue. The
 * seat's capabilities event makes and drops the two device objects, and each of them has
 * libwayland call its static handlers with the object itself as data. Keys are translated by the
 * shared Keyboard, whose keymap and modifier state come from the compositor's events, and mouse
 * inputs take their modifiers from that same Keyboard. Key repeats are made here too: repeatDue()
 * tells when the next one is due, and repeat() queues it once that time has come.
 */
#include "host/wayland/WaylandSeat.h"

#include <linux/input-event-codes.h>
#include <unistd.h>

#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

WaylandSeat::WaylandSeat(WlSeat seat, Keyboard& keys, std::deque<HostInput>& inputs)
    : seat_(std::move(seat)), keys_(keys), inputs_(inputs) {
    // Static because libwayland keeps the pointer, not a copy. The name event is of no use here
    // but needs a handler: libwayland aborts on an event whose entry is null.
    static constexpr wl_seat_listener kListener{.capabilities = capabilities,
                                                .name = [](void*, wl_seat*, const char*) {}};
    wl_seat_add_listener(seat_.get(), &kListener, this);
}

void WaylandSeat::capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto& s = *static_cast<WaylandSeat*>(data);
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    // Each event tells the whole set of capabilities, not a change. A device that is still there
    // keeps its object, and with it a running repeat or the pointer's position.
    if (keyboard && !s.keyboard_)
        s.keyboard_ = std::make_unique<WaylandKeyboard>(WlKeyboard(wl_seat_get_keyboard(seat)), s.keys_, s.inputs_);
    else if (!keyboard)
        s.keyboard_.reset();
    if (pointer && !s.pointer_)
        s.pointer_ = std::make_unique<WaylandPointer>(WlPointer(wl_seat_get_pointer(seat)), s.keys_, s.inputs_,
                                                      s.cursorVisible_);
    else if (!pointer)
        s.pointer_.reset();
}

void WaylandSeat::setCursorVisible(bool visible) {
    // Kept even with no pointer present, so that one made later starts with it.
    cursorVisible_ = visible;
    if (pointer_) pointer_->setCursorVisible(visible);
}

namespace {

// Wayland numbers keys as evdev does; XKB keymaps, as X11 did, 8 higher.
constexpr xkb_keycode_t kEvdevToXkb = 8;

}  // namespace

WaylandKeyboard::WaylandKeyboard(WlKeyboard keyboard, Keyboard& keys, std::deque<HostInput>& inputs)
    : keyboard_(std::move(keyboard)), keys_(keys), inputs_(inputs) {
    static constexpr wl_keyboard_listener kListener{.keymap = keymap,
                                                    .enter = enter,
                                                    .leave = leave,
                                                    .key = key,
                                                    .modifiers = modifiers,
                                                    .repeat_info = repeatInfo};
    wl_keyboard_add_listener(keyboard_.get(), &kListener, this);
}

void WaylandKeyboard::keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto& k = *static_cast<WaylandKeyboard*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        // The keymap is tried before the flag is looked at, so a good one is still taken after a
        // refusal.
        std::string cause;
        // Keys go on with the keymap they had, if any; said once, as the compositor may send
        // the same keymap again and again.
        if (!k.keys_.setKeymapFile(fd, size, cause) && !k.keymapRefused_) {
            k.keymapRefused_ = true;
            sayLine("cannot use the compositor's keymap: " + cause + "; keys are read with the keymap before it, if any");
        }
    }
    // The descriptor is ours whatever the format, and each keymap event brings another: left open,
    // they would add up.
    close(fd);
}

void WaylandKeyboard::enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    // The keys already down were pressed elsewhere: they are not pressed here now.
    static_cast<WaylandKeyboard*>(data)->focused_ = true;
}

void WaylandKeyboard::leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    auto& k = *static_cast<WaylandKeyboard*>(data);
    // The key's release goes to another surface, so nothing else would end the repeat.
    k.repeating_.reset();
    k.focused_ = false;
}

void WaylandKeyboard::key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto& k = *static_cast<WaylandKeyboard*>(data);
    const xkb_keycode_t code = key + kEvdevToXkb;
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // A newly pressed key that repeats takes over from the one before; one that does not leaves
    // the running repeat alone. Likewise only the release of the repeating key itself ends it.
    if (pressed && k.rate_ > 0 && k.keys_.repeats(code)) {
        k.repeating_ = code;
        k.nextRepeat_ = Clock::now() + std::chrono::milliseconds(k.delay_);
    } else if (!pressed && k.repeating_ == code) {
        k.repeating_.reset();
    }
    if (auto input = k.keys_.translate(code, pressed ? KeyInput::Phase::down : KeyInput::Phase::up))
        k.inputs_.push_back(*input);
}

void WaylandKeyboard::modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                                uint32_t locked, uint32_t group) {
    static_cast<WaylandKeyboard*>(data)->keys_.updateMask(depressed, latched, locked, 0, 0, group);
}

void WaylandKeyboard::repeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    auto& k = *static_cast<WaylandKeyboard*>(data);
    k.rate_ = rate, k.delay_ = delay;
    // A rate of 0 means no repeat. Ending a running one here also keeps repeat() from dividing by
    // it.
    if (rate <= 0) k.repeating_.reset();
}

std::optional<Instant> WaylandKeyboard::repeatDue() const {
    if (!repeating_) return std::nullopt;
    return nextRepeat_;
}

// Queues at most one repeat a call. A key repeats only while rate_ is above 0, so the division
// below is sound.
void WaylandKeyboard::repeat(Instant now) {
    if (!repeating_ || now < nextRepeat_) return;
    if (auto input = keys_.translate(*repeating_, KeyInput::Phase::repeat)) inputs_.push_back(*input);
    // On a fixed grid, but one that does not make up for a long wait with a burst.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate_;
    // At 25 a second the period is 40 ms. Due at 1000 and called at 1010, the next is due at 1040;
    // called at 1500, 1040 is past already, so it is 1540.
    nextRepeat_ += period;
    if (nextRepeat_ <= now) nextRepeat_ = now + period;
}

WaylandPointer::WaylandPointer(WlPointer pointer, const Keyboard& keys, std::deque<HostInput>& inputs,
                               bool cursorVisible)
    : pointer_(std::move(pointer)), keys_(keys), inputs_(inputs), cursorVisible_(cursorVisible) {
    static constexpr wl_pointer_listener kListener{
        .enter = enter,
        .leave = leave,
        .motion = motion,
        .button = button,
        .axis = ignoreEvent<wl_pointer*, uint32_t, uint32_t, wl_fixed_t>,
        .frame = ignoreEvent<wl_pointer*>,
        .axis_source = ignoreEvent<wl_pointer*, uint32_t>,
        .axis_stop = ignoreEvent<wl_pointer*, uint32_t, uint32_t>,
        .axis_discrete = ignoreEvent<wl_pointer*, uint32_t, int32_t>,
        .axis_value120 = ignoreEvent<wl_pointer*, uint32_t, int32_t>};
    wl_pointer_add_listener(pointer_.get(), &kListener, this);
}

void WaylandPointer::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    // With the pointer elsewhere there is nothing to hide yet: enter() does it.
    if (!visible && inside_) hideCursor();
}

// A null surface means no cursor image. The compositor heeds the request only with the serial of
// the latest enter.
void WaylandPointer::hideCursor() { wl_pointer_set_cursor(pointer_.get(), enterSerial_, nullptr, 0, 0); }

void WaylandPointer::moved(wl_fixed_t x, wl_fixed_t y) {
    // The surface covers the main screen from its origin; its coordinates are points.
    x_ = wl_fixed_to_int(x), y_ = wl_fixed_to_int(y);
    // The position is kept because button events carry none.
    inputs_.push_back(MouseInput{MouseInput::Phase::move, x_, y_, keys_.modifiers()});
}

void WaylandPointer::enter(void* data, wl_pointer*, uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto& p = *static_cast<WaylandPointer*>(data);
    p.inside_ = true;
    p.enterSerial_ = serial;
    if (!p.cursorVisible_) p.hideCursor();
    // An enter counts as a move, so a click before any motion has the right position.
    p.moved(x, y);
}

void WaylandPointer::leave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<WaylandPointer*>(data)->inside_ = false;
}

void WaylandPointer::motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandPointer*>(data)->moved(x, y);
}

void WaylandPointer::button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto& p = *static_cast<WaylandPointer*>(data);
    if (button != BTN_LEFT) return;
    const auto phase = state == WL_POINTER_BUTTON_STATE_PRESSED ? MouseInput::Phase::down : MouseInput::Phase::up;
    p.inputs_.push_back(MouseInput{phase, p.x_, p.y_, p.keys_.modifiers()});
}

}  // namespace toolbox
