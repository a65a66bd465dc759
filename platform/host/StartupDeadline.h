// A bound on how long start-up may wait for a display server that does not answer.
//
// xcb has no timeout: it waits for the connection setup and for every reply in poll() with no
// timeout, and polls again when a signal interrupts it, so nothing on the thread that waits
// can end the wait, and a signal handler may not print a line (building one allocates). A
// second thread that sleeps until the deadline can: it ends the process with one line through
// fatal(). The waiting thread holds none of its locks meanwhile (it is in poll(), which xcb
// enters with its own lock released). The thread lives only during start-up: the object's end
// wakes and joins it, and the program runs on one thread from then on.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace toolbox {

class StartupDeadline {
public:
    // Ends the process with `line` and status 1 once `within` has passed, and with status 0
    // once `quit` is readable (the quit signals' descriptor: a quit asked for while the
    // server keeps us waiting), unless destroyed before. `quit` may be -1.
    StartupDeadline(std::chrono::milliseconds within, std::string line, int quit);
    ~StartupDeadline();
    StartupDeadline(const StartupDeadline&) = delete;
    StartupDeadline& operator=(const StartupDeadline&) = delete;

private:
    void watch(std::chrono::milliseconds within, int quit) const;
    [[noreturn]] void expire() const;

    int disarm_;
    // The stderr start-up began with: while xcb connects, fd 2 is a pipe that catches the
    // server's refusal (X11Connection), and the line is not for that pipe.
    int stderr_;
    std::string line_;
    std::thread watcher_;
};

}  // namespace toolbox
