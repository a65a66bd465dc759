// Whether the frames may still go through Present, and how far the server has come with their
// pixmaps: the serial of the last present gone idle (IdleNotify, read on whichever connection
// it came), a refusal of one of Present's requests (for good), a completion that made no sense
// (for good), and a present not gone idle within the patience (until the server tells it).
// Made with the connection, before the window and whether the server has Present are known:
// pixels ask it whether they may be presented from the first.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

#include "host/x11/X11Connection.h"

namespace toolbox {

class X11PresentState final : public X11Connection::Listener {
public:
    // Hears what `x` reads, until it is gone.
    explicit X11PresentState(X11Connection& x);
    ~X11PresentState();
    X11PresentState(const X11PresentState&) = delete;
    X11PresentState& operator=(const X11PresentState&) = delete;

    // The Present extension's opcode, whose IdleNotify tells the server is done with a pixmap.
    void setOpcode(uint8_t opcode) { opcode_ = opcode; }
    // A PresentPixmap went out as the request numbered `sequence`, with `serial`. The server
    // shows one window's presents in the order of their target refreshes, which only grow:
    // their pixmaps go idle in the order of their serials.
    void sent(uint32_t serial, uint32_t sequence);
    // The pixmap presented with `serial` is idle: its IdleNotify, wherever it was read.
    void idle(uint32_t serial) {
        if (int32_t(serial - idle_) > 0) idle_ = serial;
        if (silentFrom_ && done(*silentFrom_)) silentFrom_.reset();
    }
    // Whether the present of `serial` has gone idle, as far as the server has told.
    bool done(uint32_t serial) const { return int32_t(serial - idle_) <= 0; }
    // The present of `serial` has not gone idle within the patience, found without a wait:
    // Present is not used again until the server tells it went idle, and the server is asked
    // whether it reads.
    void overdue(uint32_t serial) {
        if (!done(serial)) silentFrom_ = serial;
        x_.ask();
    }
    // Whether the frame path may present a pixmap over shared memory: not once the server
    // refused one of Present's requests or told a completion that makes no sense, nor while
    // an IdleNotify is overdue and the server has not told it since, nor while the
    // server is silent.
    bool usable() const { return !refused_ && !silentFrom_ && !x_.silent(); }
    // The last present the server answered with an error: it goes idle, and never completes.
    uint32_t failed() const { return failed_; }
    // A completion that makes no sense (FrameClock::shown): the frames are put from now on.
    void refuse() { refused_ = true; }

    bool heard(const xcb_generic_event_t& event) override;
    void refused() override { refused_ = true; }

private:
    X11Connection& x_;
    int opcode_ = -1;
    bool refused_ = false;
    // The present whose IdleNotify was found overdue, until it comes: serials wrap, and one
    // kept once done would in time seem overdue again.
    std::optional<uint32_t> silentFrom_;
    uint32_t idle_ = 0, failed_ = 0;
    struct {
        uint32_t serial = 0, sequence = 0;
    } last_;
};

}  // namespace toolbox
