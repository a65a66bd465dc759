// The compositor's first seat: its keyboard and its pointer, made and given back as the seat's
// capabilities come and go.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "host/Host.h"
#include "host/Keyboard.h"
#include "host/wayland/WaylandHandles.h"
#include "host/wayland/WaylandKeyboard.h"
#include "host/wayland/WaylandPointer.h"

namespace toolbox {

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
