/*
 * Turns the compositor's pointer events into mouse input on the queue it was given. The listener
 * callbacks get their object back through the data argument and share one remembered position:
 * enter and motion update it and queue a move, and a button event, which Wayland sends without
 * coordinates, is queued at it. Enter also keeps the serial that hiding the cursor needs, so the
 * wish for a hidden cursor is stored and applied again on each entry.
 */
#include "host/wayland/WaylandPointer.h"

#include <linux/input-event-codes.h>

namespace toolbox {

WaylandPointer::WaylandPointer(WlPointer pointer, const Keyboard& keys, std::deque<HostInput>& inputs,
                               bool cursorVisible)
    : pointer_(std::move(pointer)), keys_(keys), inputs_(inputs), cursorVisible_(cursorVisible) {
    // Static, as libwayland keeps the address and not a copy; an event that arrives at an empty
    // slot would abort the process.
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
    if (!visible && inside_) hideCursor();
}

// A null surface removes the cursor image; the request counts only with the serial of the enter
// event.
void WaylandPointer::hideCursor() { wl_pointer_set_cursor(pointer_.get(), enterSerial_, nullptr, 0, 0); }

void WaylandPointer::moved(wl_fixed_t x, wl_fixed_t y) {
    // The surface covers the main screen from its origin; its coordinates are points.
    x_ = wl_fixed_to_int(x), y_ = wl_fixed_to_int(y);
    // Whole points, with the fraction dropped: 10.5 is queued as 10.
    inputs_.push_back(MouseInput{MouseInput::Phase::move, x_, y_, keys_.modifiers()});
}

void WaylandPointer::enter(void* data, wl_pointer*, uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto& p = *static_cast<WaylandPointer*>(data);
    p.inside_ = true;
    p.enterSerial_ = serial;
    if (!p.cursorVisible_) p.hideCursor();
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
