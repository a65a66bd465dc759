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
    // The deadline is `within` past the last moment heard (start-up's beginning, at first).
    timespec heard{};
    long long within = 0;
    // The stderr start-up began with, not blocking: while xcb connects, fd 2 is a pipe that
    // catches the server's refusal (X11Connection), and the line is not for that pipe.
    int stderrFd = -1;
    bool stderrIsSocket = false;
    std::array<char, 1024> line{};
    size_t length = 0;
    timer_t timer{};
    struct sigaction previous{};
    int socket = -1;
    int socketFlags = 0;
    struct sigaction previousIo{};
};
Armed armed;

long long nanoseconds(const timespec& t) { return (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec; }

bool passed() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now) - nanoseconds(armed.heard) >= armed.within;
}

// Something arrived: the socket's data (not room to write, nor its end, which xcb reads and
// says itself).
void arrived(int, siginfo_t* info, void*) {
    if (info->si_code == POLL_IN || info->si_code == POLL_MSG || info->si_code == POLL_PRI)
        clock_gettime(CLOCK_MONOTONIC, &armed.heard);
}

sigset_t only(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

// Takes a signal raised already, so that the handler put back does not.
void drain(int signal) {
    const sigset_t set = only(signal);
    const timespec none{0, 0};
    while (sigtimedwait(&set, nullptr, &none) == signal) {
    }
}

// Only what is safe in a signal handler: sigpending, clock_gettime, write, send, _exit.
void tick(int) {
    sigset_t pending;
    if (sigpending(&pending) == 0 &&
        (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
         sigismember(&pending, SIGHUP) == 1))
        _exit(EXIT_SUCCESS);
    if (!passed()) return;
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
    clock_gettime(CLOCK_MONOTONIC, &armed.heard);
    armed.within = std::chrono::nanoseconds(within).count();

    // Restarted where the system can: a read or a connect is not cut short by a tick. Never
    // inside the handler that moves the deadline on.
    struct sigaction action{};
    action.sa_handler = tick;
    action.sa_flags = SA_RESTART;
    action.sa_mask = only(SIGIO);
    sigaction(SIGALRM, &action, &armed.previous);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_MONOTONIC, &event, &armed.timer) != 0)
        fatal(std::string("cannot bound the wait for the display server: ") + strerror(errno));
    const itimerspec every{{0, kTickNanoseconds}, {0, kTickNanoseconds}};
    timer_settime(armed.timer, 0, &every, nullptr);
    const sigset_t alarm = only(SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
}

void StartupDeadline::listen(int socket) {
    struct sigaction action{};
    action.sa_sigaction = arrived;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    action.sa_mask = only(SIGALRM);
    sigaction(SIGIO, &action, &armed.previousIo);
    const int flags = fcntl(socket, F_GETFL);
    // Told with SIGIO itself, with what came (si_code), to this process.
    if (flags < 0 || fcntl(socket, F_SETSIG, SIGIO) != 0 || fcntl(socket, F_SETOWN, getpid()) != 0 ||
        fcntl(socket, F_SETFL, flags | O_ASYNC) != 0) {
        sigaction(SIGIO, &armed.previousIo, nullptr);
        return;
    }
    armed.socket = socket, armed.socketFlags = flags;
    const sigset_t io = only(SIGIO);
    sigprocmask(SIG_UNBLOCK, &io, nullptr);
}

StartupDeadline::~StartupDeadline() {
    timer_delete(armed.timer);
    // A tick or an arrival already raised is taken here, not by the handler put back.
    sigset_t both = only(SIGALRM);
    sigaddset(&both, SIGIO);
    sigset_t saved;
    sigprocmask(SIG_BLOCK, &both, &saved);
    if (armed.socket >= 0) {
        fcntl(armed.socket, F_SETFL, armed.socketFlags);
        drain(SIGIO);
        sigaction(SIGIO, &armed.previousIo, nullptr);
    }
    drain(SIGALRM);
    sigaction(SIGALRM, &armed.previous, nullptr);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (armed.stderrFd >= 0) close(armed.stderrFd);
    armed = Armed{};
}

}  // namespace toolbox
