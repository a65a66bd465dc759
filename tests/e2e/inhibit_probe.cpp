// Holds a ScreenSaverInhibit, as a host does, until its standard input ends: prints "inhibited"
// once the screen saver has granted it, and nothing else unless something went wrong. Fails if
// anything it did started a process.
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "host/ScreenSaverInhibit.h"

namespace {

void holdUntilInputEnds() {
    const auto inhibit = toolbox::ScreenSaverInhibit::start("barslide", "full-screen animation");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool told = false;
    while (std::chrono::steady_clock::now() < giveUp) {
        pollfd fds[] = {{STDIN_FILENO, POLLIN, 0},
                        {inhibit ? inhibit->fd() : -1, static_cast<short>(inhibit ? inhibit->events() : 0), 0}};
        poll(fds, 2, 100);
        if (inhibit) inhibit->process();
        if (inhibit && inhibit->inhibited() && !told) {
            std::puts("inhibited");
            std::fflush(stdout);
            told = true;
        }
        char c;
        if (fds[0].revents && read(STDIN_FILENO, &c, 1) <= 0) return;
    }
    std::puts("standard input did not end within 60 s");
}

}  // namespace

int main() {
    // Whatever the inhibit starts becomes ours to reap, even when its parent leaves it behind.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    holdUntilInputEnds();
    if (waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD) {
        std::puts("a process was started");
        return 1;
    }
    return 0;
}
