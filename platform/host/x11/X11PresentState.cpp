/*
 * Learns when the server is done with a presented pixmap, from idle events or from an error
 * answering the newest present, while registered as the connection's listener for present
 * refusals.
 */
#include "host/x11/X11PresentState.h"

#include <xcb/present.h>

namespace toolbox {

X11PresentState::X11PresentState(X11Connection& x) : x_(x) { x_.listen(X11Connection::Refusal::present, this); }

X11PresentState::~X11PresentState() { x_.listen(X11Connection::Refusal::present, nullptr); }

void X11PresentState::sent(uint32_t serial, uint32_t sequence) {
    last_ = {serial, sequence};
    x_.refusalEnds(sequence, X11Connection::Refusal::present);
}

bool X11PresentState::heard(const xcb_generic_event_t& event) {
    // A present that failed goes idle never; nothing after it is held back by it.
    if (event.response_type == 0 && event.full_sequence == last_.sequence) {
        // X11Present::ended() reads this, so a failed present stops counting as queued.
        failed_ = last_.serial;
        idle(last_.serial);
    }
    // An error noted above also returns false here.
    if (opcode_ < 0 || event.response_type != XCB_GE_GENERIC) return false;
    const auto& notify = reinterpret_cast<const xcb_present_idle_notify_event_t&>(event);
    // Completions return false too, left for X11Present::handle().
    if (notify.extension != opcode_ || notify.event_type != XCB_PRESENT_IDLE_NOTIFY) return false;
    idle(notify.serial);
    return true;
}

}  // namespace toolbox
