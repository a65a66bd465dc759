// SIGTERM, SIGINT and SIGHUP as something to poll for: a request to quit from outside,
// which the hosts turn into the quit Apple event instead of dying on the spot.
//
// They are blocked, and read from a signalfd that the host's wait polls. Where no descriptor
// can be had (the process is at its limit of open files), a handler notes them instead, and
// they are let in only while the host waits, through ppoll's mask: a signal that came before
// the wait is taken as soon as the wait starts, so none is missed and none is left pending.
#pragma once

#include <poll.h>
#include <signal.h>

#include <array>

namespace toolbox {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signalfd, or -1 when there is none and the handler notes the signals.
    int fd() const { return fd_; }
    // The mask a wait passes to ppoll: null (the thread's own) while the descriptor reads the
    // signals, the thread's mask less the quit signals otherwise.
    const sigset_t* waitMask() const { return fd_ >= 0 ? nullptr : &waitMask_; }
    // True when one of the signals came since the last call; reads them all.
    bool take();
    // take(), where `revents` is what the wait found on fd(): the descriptor is read only when
    // it has something.
    bool take(short revents) { return (fd_ < 0 || revents) && take(); }

private:
    int fd_ = -1;
    sigset_t waitMask_{};
    std::array<struct sigaction, 3> saved_{};
};

}  // namespace toolbox
