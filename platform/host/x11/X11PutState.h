// Whether the frames may still be put from shared memory (MIT-SHM's puts), and how far the
// server has come with them: the last request it is known to be done with (a put's
// completion, and any event or error, tells it), a refusal of one of MIT-SHM's requests (for
// good), and a put not completed within the patience (until the server tells it).
// Made with the connection, before the server's answers: pixels ask it whether they may be
// shared from the first.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "host/x11/X11Connection.h"

namespace toolbox {

class X11PutState final : public X11Connection::Listener {
public:
    // Hears what `x` reads, until it is gone.
    explicit X11PutState(X11Connection& x);
    ~X11PutState();
    X11PutState(const X11PutState&) = delete;
    X11PutState& operator=(const X11PutState&) = delete;

    // MIT-SHM's completion event, which tells the server has read a put's pixels.
    void setCompletionEvent(int code) { completion_ = code; }
    // Whether the put numbered `sequence` has completed, as far as the server has told.
    bool done(uint32_t sequence) const { return int32_t(sequence - completed_) <= 0; }
    // The put numbered `sequence` has not completed within the patience, found without a
    // wait: the puts are not used again until the server tells it, and the server is asked
    // whether it reads.
    void overdue(uint32_t sequence) {
        if (!done(sequence)) silentFrom_ = sequence;
        x_.ask();
    }
    // Whether the frame path may put from shared memory: not once the server refused one of
    // MIT-SHM's requests, nor while a completion is overdue and the server has not told it
    // since, nor while the server is silent.
    bool usable() const { return !refused_ && !silentFrom_ && !x_.silent(); }

    bool heard(const xcb_generic_event_t& event) override;
    void refused() override { refused_ = true; }

private:
    X11Connection& x_;
    int completion_ = -1;
    bool refused_ = false;
    // The put whose completion was found overdue, until it comes: sequence numbers wrap, and
    // one kept once done would in time seem overdue again.
    std::optional<uint32_t> silentFrom_;
    uint32_t completed_ = 0;
};

}  // namespace toolbox
