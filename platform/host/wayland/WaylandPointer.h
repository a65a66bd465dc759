// The seat's pointer: the left button and motion over the surface become mouse input, and the
// cursor is hidden over the surface while the Toolbox wants it hidden.
#pragma once

#include <deque>

#include "host/Host.h"
#include "host/Keyboard.h"
#include "host/wayland/WaylandHandles.h"

namespace toolbox {

class WaylandPointer {
public:
    WaylandPointer(WlPointer pointer, const Keyboard& keys, std::deque<HostInput>& inputs, bool cursorVisible);
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // Hidden: no cursor image over the surface, set on every enter. Shown: whatever the
    // compositor shows, as we set none of our own; a cursor hidden while the pointer is over
    // the surface comes back when the pointer next enters it.
    void setCursorVisible(bool visible);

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

}  // namespace toolbox
