#include "host/x11/RefreshClock.h"

#include <algorithm>
#include <cstdlib>

namespace toolbox {

namespace {

int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

RefreshClock::Micros RefreshClock::interval() const {
    if (rough_ || msc_ <= anchorMsc_) return kAssumedInterval;
    return std::max<Micros>(1, (ust_ - anchorUst_) / Micros(msc_ - anchorMsc_));
}

void RefreshClock::completed(uint64_t msc, Micros ust, bool onRefresh) {
    if (!onRefresh) {
        // A frame copied when it came, not at a refresh: its time is no refresh's, but its
        // count is near enough to aim the first frames with.
        if (!known_) known_ = rough_ = true, msc_ = msc, ust_ = ust;
        return;
    }
    if (!known_ || rough_ || msc < msc_) {
        // The first, or a clock that went back (another monitor, a server reset): start over.
        if (known_ && !rough_) last_ = 0, lastSlot_.reset();
        known_ = true, rough_ = false, misses_ = 0;
        anchorMsc_ = msc_ = msc, anchorUst_ = ust_ = ust;
        return;
    }
    if (msc == msc_) return;
    const bool measured = msc_ > anchorMsc_;
    const Micros expected = ust_ + Micros(msc - msc_) * interval();
    if (measured && std::abs(ust - expected) > interval() / 4) {
        // Off the clock: a frame that came too late for its refresh, copied when it came, once
        // or twice; three in a row, the display's mode changed or the window moved to another
        // monitor, and the clock is measured afresh from here.
        if (++misses_ < 3) return;
        anchorMsc_ = msc, anchorUst_ = ust;
    }
    misses_ = 0;
    msc_ = msc, ust_ = ust;
}

uint64_t RefreshClock::refreshAt(Micros t) const {
    const int64_t refreshes = floorDiv(t - ust_, interval());
    return refreshes < 0 && uint64_t(-refreshes) > msc_ ? 0 : uint64_t(int64_t(msc_) + refreshes);
}

uint64_t RefreshClock::target(Micros slot, Micros now) {
    if (!known_) return 0;
    // A request for a refresh must reach the server before it begins; Xvfb's clock already
    // counts a refresh as begun half an interval before its copies are done.
    const Micros serverLead = interval() / 2;
    const uint64_t onTime = refreshAt(slot + kDrawingTime + serverLead) + 1;
    uint64_t chosen = onTime;
    if (lastSlot_) {
        // The last frame's refresh, as many refreshes on as the slots are apart, kept within
        // one refresh after the slot's own: a slot near a refresh's start, where a
        // completion's lateness tips the choice one way or the other, still gets an even
        // cadence, and clocks that drift apart slip by one refresh at a time.
        const Micros apart = slot - *lastSlot_;
        if (apart > 0) {
            const uint64_t kept = last_ + uint64_t((apart + interval() / 2) / interval());
            chosen = std::clamp(kept, onTime, onTime + 1);
        }
    }
    lastSlot_ = slot;
    return settle(chosen, now, serverLead);
}

uint64_t RefreshClock::target(Micros now) {
    if (!known_) return 0;
    return settle(0, now, interval() / 2);
}

uint64_t RefreshClock::settle(uint64_t chosen, Micros now, Micros serverLead) {
    last_ = std::max({chosen, refreshAt(now + serverLead) + 1, last_});
    return last_;
}

}  // namespace toolbox
