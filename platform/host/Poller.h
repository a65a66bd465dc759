// Every descriptor the process waits on, polled in one place until a deadline: the display's
// connection, the session bus, and the quit signals, which the poller owns. A host registers
// each descriptor with what it waits for and what to do when it has something; the event
// loop's wait and every wait inside drawing (a buffer the server still reads, a reply) go
// through here, so that each hears the quit signals and none is without a deadline.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "host/QuitSignals.h"

namespace toolbox {

class Poller {
public:
    using Instant = std::chrono::steady_clock::time_point;

    // One descriptor. `prepare` runs before each poll and says what to wait for: its fd and
    // events, or a negative fd to sit this poll out (a descriptor that comes and goes, as the
    // bus's does). `finish` runs after each poll with what was found there, nothing included,
    // so that a source that got ready to read (libwayland's prepare_read) can let go again.
    // A source that finds in `prepare` it has something already (events read ahead of the
    // poll) says so with a nonzero revents: the poll then only looks, and does not block.
    struct Source {
        std::function<pollfd()> prepare;
        std::function<void(short revents)> finish;
    };

    // A registration, which ends when it goes.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept : poller_(std::exchange(other.poller_, nullptr)), id_(other.id_) {}
        Watch& operator=(Watch&& other) noexcept;
        ~Watch();

    private:
        friend class Poller;
        Watch(Poller& poller, int id) : poller_(&poller), id_(id) {}
        Poller* poller_ = nullptr;
        int id_ = 0;
    };

    Poller() = default;
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    [[nodiscard]] Watch watch(Source source);
    // A descriptor that stays what it is, waited on for `events`.
    [[nodiscard]] Watch watch(int fd, short events, std::function<void(short revents)> ready);

    // Polls once, until a descriptor has something, a quit signal comes or the deadline passes
    // (without one, for as long as it takes), and runs each source's finish. True when the
    // poll ended before its deadline.
    bool poll(std::optional<Instant> deadline);
    // True once a quit signal came since the last call. From then on the process is quitting.
    bool takeQuit();

    // A wait inside drawing: polls until `done` holds (true) or the deadline passes (false).
    // Such a wait may come where the program has no chance to quit itself, so a quit signal
    // here ends the process at once with status 0, sending the display nothing: it may never
    // read it. A display frees whatever a gone client held.
    template <class Done>
    bool waitUntil(Done&& done, Instant deadline) {
        while (!done()) {
            if (quitAsked_ || quitting_) {
                // The way out of a wait skips the hosts' restore, which would say it.
                sayForbiddenWaits();
                quitNow();
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            poll(deadline);
        }
        return true;
    }
    // Ends the process as a quit signal inside drawing does.
    [[noreturn]] static void quitNow();

    // Drawing and presenting never wait for the display: a display that holds every buffer
    // or reads nothing means a frame skipped and owed, not a blocked fill. They run inside one
    // of these, and a poll with a deadline still ahead begun inside one is a fault: a build
    // with assertions ends at once, naming it; any build counts it.
    class NoWaits {
    public:
        explicit NoWaits(Poller& poller) : poller_(poller) { ++poller_.noWaits_; }
        ~NoWaits() { --poller_.noWaits_; }
        NoWaits(const NoWaits&) = delete;
        NoWaits& operator=(const NoWaits&) = delete;

    private:
        Poller& poller_;
    };
    // The polls begun inside a NoWaits that could have waited: none, but for a fault.
    uint64_t forbiddenWaits() const { return forbiddenWaits_; }
    // On the way out, a line on stderr where there were any: the end-to-end tests, which
    // take any line for a failure, find the fault in builds without assertions too.
    void sayForbiddenWaits() const;

    // A quit request handed on already (a signal, the window manager's close) that the
    // program has not acted on yet, as a timer's drawing may come first: a wait inside drawing
    // ends the process then too.
    void quitting() { quitting_ = true; }

private:
    struct Entry {
        int id;
        Source source;
    };
    void unwatch(int id);

    QuitSignals signals_;
    std::vector<Entry> entries_;
    std::vector<pollfd> fds_;
    int lastId_ = 0;
    bool quitAsked_ = false;
    bool quitting_ = false;
    bool polling_ = false;
    int noWaits_ = 0;
    uint64_t forbiddenWaits_ = 0;
};

}  // namespace toolbox
