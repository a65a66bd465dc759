// A bound on how long start-up may wait for a display server that does not answer: on how
// long it says nothing, not on how long start-up takes. Over a slow link each of start-up's
// round trips may take seconds, and each answer tells the server is there.
//
// xcb has no timeout: it waits for the connection setup and for every reply in poll() with no
// timeout, and polls again when a signal interrupts it, so nothing the waiting code does can
// end the wait. A timer's signal can: its handler, which runs every few milliseconds while
// start-up waits, ends the process with status 0 when a quit signal is pending (they are
// blocked, waiting for the host's descriptor) and, once the deadline has passed, with one line
// made ready beforehand (a handler may not allocate) and status 1. Whatever arrives on the
// socket listened to moves the deadline on: the kernel tells it with a signal (O_ASYNC), as
// xcb's own reads give no other sign. No thread is started: the program runs on one thread
// throughout.
#pragma once

#include <chrono>
#include <string_view>

namespace toolbox {

// How long start-up waits for a display that does not answer, on every host.
inline constexpr std::chrono::seconds kStartupPatience{5};

class StartupDeadline {
public:
    // Ends the process with `line` and status 1 once `within` has passed with nothing heard,
    // and with status 0 once a quit signal is pending, unless destroyed before.
    StartupDeadline(std::chrono::milliseconds within, std::string_view line);
    // From now on, whatever arrives on `socket` is heard: `within` counts from the last of it.
    void listen(int socket);
    ~StartupDeadline();
    StartupDeadline(const StartupDeadline&) = delete;
    StartupDeadline& operator=(const StartupDeadline&) = delete;
};

}  // namespace toolbox
