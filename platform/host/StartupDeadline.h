// A bound on how long start-up may wait for a display server that does not answer.
//
// xcb has no timeout: it waits for the connection setup and for every reply in poll() with no
// timeout, and polls again when a signal interrupts it, so nothing the waiting code does can
// end the wait. A timer's signal can: its handler, which runs every few milliseconds while
// start-up waits, ends the process with status 0 when a quit signal is pending (they are
// blocked, waiting for the host's descriptor) and, once the deadline has passed, with one line
// made ready beforehand (a handler may not allocate) and status 1. No thread is started: the
// program runs on one thread throughout.
#pragma once

#include <chrono>
#include <string_view>

namespace toolbox {

// How long start-up waits for a display that does not answer, on every host.
inline constexpr std::chrono::seconds kStartupPatience{5};

class StartupDeadline {
public:
    // Ends the process with `line` and status 1 once `within` has passed, and with status 0
    // once a quit signal is pending, unless destroyed before.
    StartupDeadline(std::chrono::milliseconds within, std::string_view line);
    ~StartupDeadline();
    StartupDeadline(const StartupDeadline&) = delete;
    StartupDeadline& operator=(const StartupDeadline&) = delete;
};

}  // namespace toolbox
