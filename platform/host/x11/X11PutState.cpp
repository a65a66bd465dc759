#include "host/x11/X11PutState.h"

namespace toolbox {

X11PutState::X11PutState(X11Connection& x) : x_(x) { x_.listen(X11Connection::Refusal::sharedPut, this); }

X11PutState::~X11PutState() { x_.listen(X11Connection::Refusal::sharedPut, nullptr); }

bool X11PutState::heard(const xcb_generic_event_t& event) {
    // The server handles requests in order, and a put has read its pixels once it is done: any
    // event or error says the server is done with every request up to the one it names. (A
    // failed put sends an error and no completion.)
    if (int32_t(event.full_sequence - completed_) > 0) completed_ = event.full_sequence;
    if (silentFrom_ && done(*silentFrom_)) silentFrom_.reset();
    return (event.response_type & 0x7F) == completion_;
}

}  // namespace toolbox
