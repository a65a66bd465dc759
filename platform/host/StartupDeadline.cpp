#include "host/StartupDeadline.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/ErrorLine.h"

namespace toolbox {

StartupDeadline::StartupDeadline(std::chrono::milliseconds within, std::string line, int quit)
    : disarm_(eventfd(0, EFD_CLOEXEC)), stderr_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)), line_(std::move(line)) {
    if (disarm_ < 0) fatal(std::string("cannot bound the wait for the display server: ") + strerror(errno));
    // Every signal stays with the thread that runs the program: the quit signals are to reach
    // its descriptor, and any other its handlers, as they did before this thread was there.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    try {
        watcher_ = std::thread([this, within, quit] { watch(within, quit); });
    } catch (const std::system_error& e) {
        fatal(std::string("cannot bound the wait for the display server: ") + e.what());
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

StartupDeadline::~StartupDeadline() {
    const uint64_t one = 1;
    // An eventfd takes this write whatever else happens: its count is far from full.
    (void)!write(disarm_, &one, sizeof one);
    watcher_.join();
    close(disarm_);
    if (stderr_ >= 0) close(stderr_);
}

void StartupDeadline::expire() const {
    if (stderr_ >= 0) dup2(stderr_, STDERR_FILENO);
    fatal(line_);
}

void StartupDeadline::watch(std::chrono::milliseconds within, int quit) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + within;
    std::array<pollfd, 2> fds{pollfd{disarm_, POLLIN, 0}, pollfd{quit, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) expire();
        const int ready = poll(fds.data(), fds.size(), int(left));
        if (ready < 0 && errno != EINTR) expire();
        if (ready <= 0) continue;
        if (fds[0].revents) return;
        // Left pending for nobody: start-up ends here as a quit would end the program.
        if (fds[1].revents) std::_Exit(EXIT_SUCCESS);
    }
}

}  // namespace toolbox
