#include "host/QuitSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>

namespace toolbox {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

sigset_t quitSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

// What the handler saw. A handler is given no object to tell, so this one flag lives outside
// the Toolbox's state; only the handler sets it and only take() clears it.
std::atomic<bool> heard{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void note(int) { heard.store(true, std::memory_order_relaxed); }

}  // namespace

QuitSignals::QuitSignals() {
    // Blocked, they wait for the descriptor or the wait's mask; a blocked signal is kept even
    // where the shell that started us asked for it to be ignored.
    const sigset_t set = quitSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &set, &before);
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ >= 0) return;
    waitMask_ = before;
    for (int signal : kSignals) sigdelset(&waitMask_, signal);
    struct sigaction noting{};
    noting.sa_handler = note;
    sigemptyset(&noting.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &noting, &saved_[i]);
}

QuitSignals::~QuitSignals() {
    if (fd_ >= 0) {
        close(fd_);
    } else {
        for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
        heard.store(false, std::memory_order_relaxed);
    }
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool QuitSignals::take() {
    if (fd_ < 0) return heard.exchange(false, std::memory_order_relaxed);
    bool any = false;
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof info) == sizeof info) any = true;
    return any;
}

}  // namespace toolbox
