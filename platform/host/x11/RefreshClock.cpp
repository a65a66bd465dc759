#include "host/x11/RefreshClock.h"

#include <algorithm>
#include <limits>

namespace toolbox {

namespace {

// The clock's sums and products are taken twice as wide and brought back within range: a
// server may tell any count and any time, and no frame's refresh may wrap around.
using Wide = __int128;

constexpr Wide kMicrosMax = std::numeric_limits<RefreshClock::Micros>::max();
constexpr Wide kMicrosMin = std::numeric_limits<RefreshClock::Micros>::min();
constexpr Wide kCountMax = std::numeric_limits<uint64_t>::max();

RefreshClock::Micros micros(Wide v) { return RefreshClock::Micros(std::clamp(v, kMicrosMin, kMicrosMax)); }
uint64_t count(Wide v) { return uint64_t(std::clamp<Wide>(v, 0, kCountMax)); }

Wide floorDiv(Wide a, Wide b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A completion is read at most this long before its time by a server whose clock is ours.
constexpr RefreshClock::Micros kAhead = 1'000'000;
// No display refreshes more often than this many microseconds.
constexpr Wide kShortestRefresh = 1'000;

}  // namespace

RefreshClock::Micros RefreshClock::interval() const {
    if (rough_ || msc_ <= anchorMsc_) return kAssumedInterval;
    return std::max<Micros>(1, micros((Wide(ust_) - anchorUst_) / Wide(msc_ - anchorMsc_)));
}

bool RefreshClock::completed(uint64_t msc, uint64_t ust, bool onRefresh, Micros now) {
    if (ust == 0 || Wide(ust) > Wide(now) + kAhead) return false;
    if (known_ && (msc < msc_ || Micros(ust) < ust_ ||
                   Wide(msc - msc_) > (Wide(ust) - ust_) / kShortestRefresh + 2))
        return false;
    const Micros time = Micros(ust);
    if (!onRefresh) {
        // A frame copied when it came, not at a refresh: its time is no refresh's, but its
        // count is near enough to aim the first frames with.
        if (!known_) known_ = rough_ = true, msc_ = msc, ust_ = time;
        return true;
    }
    if (!known_ || rough_) {
        known_ = true, rough_ = false, misses_ = 0;
        anchorMsc_ = msc_ = msc, anchorUst_ = ust_ = time;
        return true;
    }
    if (msc == msc_) return true;
    const bool measured = msc_ > anchorMsc_;
    const Wide expected = Wide(ust_) + Wide(msc - msc_) * interval();
    const Wide off = Wide(time) - expected;
    if (measured && (off < 0 ? -off : off) > interval() / 4) {
        // Off the clock: a frame that came too late for its refresh, copied when it came, once
        // or twice; three in a row, the display's mode changed or the window moved to another
        // monitor, and the clock is measured afresh from here.
        if (++misses_ < 3) return true;
        anchorMsc_ = msc, anchorUst_ = time;
    }
    misses_ = 0;
    msc_ = msc, ust_ = time;
    return true;
}

uint64_t RefreshClock::refreshAt(Micros t) const {
    return count(Wide(msc_) + floorDiv(Wide(t) - ust_, interval()));
}

uint64_t RefreshClock::target(Micros slot, Micros now) {
    if (!known_) return 0;
    // A request for a refresh must reach the server before it begins; Xvfb's clock already
    // counts a refresh as begun half an interval before its copies are done.
    const Micros serverLead = interval() / 2;
    const uint64_t onTime = count(Wide(refreshAt(micros(Wide(slot) + kDrawingTime + serverLead))) + 1);
    uint64_t chosen = onTime;
    if (lastSlot_) {
        // The last frame's refresh, as many refreshes on as the slots are apart, kept within
        // one refresh after the slot's own: a slot near a refresh's start, where a
        // completion's lateness tips the choice one way or the other, still gets an even
        // cadence, and clocks that drift apart slip by one refresh at a time.
        const Wide apart = Wide(slot) - *lastSlot_;
        if (apart > 0) {
            const uint64_t kept = count(Wide(last_) + (apart + interval() / 2) / interval());
            chosen = std::clamp(kept, onTime, count(Wide(onTime) + 1));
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
    last_ = std::max({chosen, count(Wide(refreshAt(micros(Wide(now) + serverLead))) + 1), last_});
    return last_;
}

}  // namespace toolbox
