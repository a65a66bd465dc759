#include "host/StartupDeadline.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

namespace {

constexpr long kTickNanoseconds = 10'000'000;

// What the handler needs, made ready before the timer is armed. A signal handler reaches
// nothing but globals; this one lives only while a StartupDeadline does, and only one does.
struct Armed {
    timespec deadline{};
    // The stderr start-up began with, not blocking: while xcb connects, fd 2 is a pipe that
    // catches the server's refusal (X11Connection), and the line is not for that pipe.
    int stderrFd = -1;
    bool stderrIsSocket = false;
    std::array<char, 1024> line{};
    size_t length = 0;
    timer_t timer{};
    struct sigaction previous{};
};
Armed armed;

bool passed(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Only what is safe in a signal handler: sigpending, clock_gettime, write, send, _exit.
void tick(int) {
    sigset_t pending;
    if (sigpending(&pending) == 0 &&
        (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
         sigismember(&pending, SIGHUP) == 1))
        _exit(EXIT_SUCCESS);
    if (!passed(armed.deadline)) return;
    // One try, without waiting: a stderr nobody reads loses the line, not the exit.
    if (armed.stderrFd >= 0) {
        if (armed.stderrIsSocket)
            (void)!send(armed.stderrFd, armed.line.data(), armed.length, MSG_DONTWAIT | MSG_NOSIGNAL);
        else
            (void)!write(armed.stderrFd, armed.line.data(), armed.length);
    }
    _exit(EXIT_FAILURE);
}

int nonBlockingStderr(bool& socket) {
    struct stat about{};
    if (fstat(STDERR_FILENO, &about) != 0) return -1;
    socket = S_ISSOCK(about.st_mode);
    // Files and /dev/null take a line at once; a pipe or terminal is opened afresh so that
    // O_NONBLOCK does not change the descriptor the process shares with its parent.
    if (S_ISREG(about.st_mode) || socket || (S_ISCHR(about.st_mode) && !isatty(STDERR_FILENO)))
        return fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    return open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

StartupDeadline::StartupDeadline(std::chrono::milliseconds within, std::string_view line) {
    const std::string text = std::string(program_invocation_short_name) + ": " + printable(line) + "\n";
    armed.length = std::min(text.size(), armed.line.size());
    std::memcpy(armed.line.data(), text.data(), armed.length);
    armed.line[armed.length - 1] = '\n';
    armed.stderrFd = nonBlockingStderr(armed.stderrIsSocket);
    clock_gettime(CLOCK_MONOTONIC, &armed.deadline);
    const auto ns = std::chrono::nanoseconds(within).count();
    armed.deadline.tv_sec += time_t(ns / 1'000'000'000);
    armed.deadline.tv_nsec += long(ns % 1'000'000'000);
    if (armed.deadline.tv_nsec >= 1'000'000'000) armed.deadline.tv_sec += 1, armed.deadline.tv_nsec -= 1'000'000'000;

    // Restarted where the system can: a read or a connect is not cut short by a tick.
    struct sigaction action{};
    action.sa_handler = tick;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &armed.previous);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_MONOTONIC, &event, &armed.timer) != 0)
        fatal(std::string("cannot bound the wait for the display server: ") + strerror(errno));
    const itimerspec every{{0, kTickNanoseconds}, {0, kTickNanoseconds}};
    timer_settime(armed.timer, 0, &every, nullptr);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
}

StartupDeadline::~StartupDeadline() {
    timer_delete(armed.timer);
    // A tick already raised is taken here, not by the handler put back.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t saved;
    sigprocmask(SIG_BLOCK, &alarm, &saved);
    const timespec none{0, 0};
    while (sigtimedwait(&alarm, nullptr, &none) == SIGALRM) {
    }
    sigaction(SIGALRM, &armed.previous, nullptr);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (armed.stderrFd >= 0) close(armed.stderrFd);
    armed = Armed{};
}

}  // namespace toolbox
