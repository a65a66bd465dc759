#include "host/QuitSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace toolbox {

namespace {

sigset_t quitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

QuitSignals::QuitSignals() {
    // Blocked, they wait for the descriptor; a blocked signal is kept even where the shell
    // that started us asked for it to be ignored.
    const sigset_t set = quitSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // Nothing would read them: let them end the process as they would have.
    if (fd_ < 0) sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

QuitSignals::~QuitSignals() {
    if (fd_ >= 0) close(fd_);
    const sigset_t set = quitSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool QuitSignals::take() {
    bool any = false;
    signalfd_siginfo info;
    while (fd_ >= 0 && read(fd_, &info, sizeof info) == sizeof info) any = true;
    return any;
}

}  // namespace toolbox
