#include "host/wayland/WaylandSeat.h"

namespace toolbox {

WaylandSeat::WaylandSeat(WlSeat seat, Keyboard& keys, std::deque<HostInput>& inputs)
    : seat_(std::move(seat)), keys_(keys), inputs_(inputs) {
    static constexpr wl_seat_listener kListener{.capabilities = capabilities,
                                                .name = [](void*, wl_seat*, const char*) {}};
    wl_seat_add_listener(seat_.get(), &kListener, this);
}

void WaylandSeat::capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto& s = *static_cast<WaylandSeat*>(data);
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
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
    cursorVisible_ = visible;
    if (pointer_) pointer_->setCursorVisible(visible);
}

}  // namespace toolbox
