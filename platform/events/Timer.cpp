/*
 * Reschedules a timer, or ends a one-shot, before running its routine.
 */
#include "events/Timer.h"

namespace toolbox {

void Timer::fire(Instant now) {
    if (interval_ <= Clock::duration::zero()) {
        active_ = false;
    } else {
        deadline_ += interval_;
        // With deadline 10, interval 3 and now 20, 13 is past; (20 - 13) / 3 + 1 = 3 steps give
        // 22.
        if (deadline_ <= now) deadline_ += ((now - deadline_) / interval_ + 1) * interval_;
    }
    running_ = true;
    proc_(ref(), userData_);
    running_ = false;
}

}  // namespace toolbox
