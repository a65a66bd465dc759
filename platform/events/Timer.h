// One event-loop timer and its schedule. Each deadline is the one before plus the interval,
// so the schedule does not drift; after a stall the missed firings are dropped, not made up.
#pragma once

#include "Timers.h"
#include "core/OpaqueRef.h"
#include "host/Host.h"

namespace toolbox {

class Timer {
public:
    Timer(uint32_t id, EventLoopTimerUPP proc, void* userData, Instant first, Clock::duration interval)
        : id_(id), proc_(proc), userData_(userData), deadline_(first), interval_(interval) {}

    // A number, never reused, so that a removed timer's reference names no other timer.
    EventLoopTimerRef ref() const { return OpaqueRef<EventLoopTimerRef>::of(id_); }
    Instant deadline() const { return deadline_; }
    bool active() const { return active_; }
    bool due(Instant now) const { return active_ && !running_ && deadline_ <= now; }

    // Calls the routine once and moves the deadline to the next one after `now`.
    void fire(Instant now) {
        if (interval_ <= Clock::duration::zero()) {
            active_ = false;
        } else {
            deadline_ += interval_;
            if (deadline_ <= now) deadline_ += ((now - deadline_) / interval_ + 1) * interval_;
        }
        running_ = true;
        proc_(ref(), userData_);
        running_ = false;
    }
    void cancel() { active_ = false; }

private:
    uint32_t id_;
    EventLoopTimerUPP proc_;
    void* userData_;
    Instant deadline_;
    Clock::duration interval_;
    bool active_ = true;
    bool running_ = false;
};

}  // namespace toolbox
