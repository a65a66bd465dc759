// SIGTERM, SIGINT and SIGHUP as something to poll for: a request to quit from outside,
// which the hosts turn into the quit Apple event instead of dying on the spot.
#pragma once

namespace toolbox {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    int fd() const { return fd_; }
    // True when one of the signals came since the last call; reads them all.
    bool take();

private:
    int fd_ = -1;
};

}  // namespace toolbox
