#include "host/FrameClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace toolbox {

namespace {

// The clock's sums and products are taken twice as wide and brought back within range: a
// display may tell any count and any time, and no frame's refresh may wrap around.
using Wide = __int128;

constexpr Wide kMicrosMax = std::numeric_limits<FrameClock::Micros>::max();
constexpr Wide kMicrosMin = std::numeric_limits<FrameClock::Micros>::min();
constexpr Wide kCountMax = std::numeric_limits<uint64_t>::max();

FrameClock::Micros clampMicros(Wide v) { return FrameClock::Micros(std::clamp(v, kMicrosMin, kMicrosMax)); }
uint64_t count(Wide v) { return uint64_t(std::clamp<Wide>(v, 0, kCountMax)); }

Wide floorDiv(Wide a, Wide b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A frame shown is told at most this long before its time by a display whose clock is ours.
constexpr FrameClock::Micros kAhead = 1'000'000;
// No display refreshes more often than this many microseconds, nor less often than a second.
constexpr Wide kShortestRefresh = 1'000;
constexpr FrameClock::Micros kLongestRefresh = 1'000'000;

}  // namespace

FrameClock::Micros FrameClock::now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t FrameClock::micros(uint64_t seconds, uint32_t nanoseconds) {
    return count(Wide(seconds) * 1'000'000 + nanoseconds / 1'000);
}

void FrameClock::told(Micros interval) {
    if (interval >= kShortestRefresh && interval <= kLongestRefresh) told_ = interval;
}

FrameClock::Micros FrameClock::interval() const {
    if (rough_ || count_ <= anchorCount_) return told_ ? told_ : kAssumedInterval;
    return std::max<Micros>(1, clampMicros((Wide(ust_) - anchorUst_) / Wide(count_ - anchorCount_)));
}

bool FrameClock::shown(uint64_t refresh, uint64_t ust, bool onRefresh, Micros now) {
    if (ust == 0 || Wide(ust) > Wide(now) + kAhead) return false;
    if (known_ && (refresh < count_ || Micros(ust) < ust_ ||
                   Wide(refresh - count_) > (Wide(ust) - ust_) / kShortestRefresh + 2))
        return false;
    const Micros time = Micros(ust);
    if (!onRefresh) {
        // A frame shown when it came, not at a refresh: its time is no refresh's, but its
        // count is near enough to aim the first frames with.
        if (!known_) known_ = rough_ = true, count_ = refresh, ust_ = time;
        return true;
    }
    if (!known_ || rough_) {
        known_ = true, rough_ = false, misses_ = 0;
        anchorCount_ = count_ = refresh, anchorUst_ = ust_ = time;
        return true;
    }
    if (refresh == count_) return true;
    const bool measured = count_ > anchorCount_;
    const Wide expected = Wide(ust_) + Wide(refresh - count_) * interval();
    const Wide off = Wide(time) - expected;
    if (measured && (off < 0 ? -off : off) > interval() / 4) {
        // Off the clock: a frame that came too late for its refresh, shown when it came, once
        // or twice; three in a row, the display's mode changed or the window moved to another
        // monitor, and the clock is measured afresh from here.
        if (++misses_ < 3) return true;
        anchorCount_ = refresh, anchorUst_ = time;
    }
    misses_ = 0;
    count_ = refresh, ust_ = time;
    return true;
}

uint64_t FrameClock::refreshAt(Micros t) const {
    return count(Wide(count_) + floorDiv(Wide(t) - ust_, interval()));
}

uint64_t FrameClock::target(Micros slot, Micros now) {
    if (!known_) return 0;
    // A request for a refresh must reach the display before it begins; Xvfb's clock already
    // counts a refresh as begun half an interval before its copies are done.
    const Micros displayLead = interval() / 2;
    const uint64_t onTime = count(Wide(refreshAt(clampMicros(Wide(slot) + kDrawingTime + displayLead))) + 1);
    uint64_t chosen = onTime;
    if (lastSlot_) {
        // The last frame's refresh, as many refreshes on as the slots are apart, kept within
        // one refresh after the slot's own: a slot near a refresh's start, where a frame
        // told late tips the choice one way or the other, still gets an even
        // cadence, and clocks that drift apart slip by one refresh at a time.
        const Wide apart = Wide(slot) - *lastSlot_;
        if (apart > 0) {
            const uint64_t kept = count(Wide(last_) + (apart + interval() / 2) / interval());
            chosen = std::clamp(kept, onTime, count(Wide(onTime) + 1));
        }
    }
    lastSlot_ = slot;
    return settle(chosen, now, displayLead);
}

uint64_t FrameClock::target(Micros now) {
    if (!known_) return 0;
    return settle(0, now, interval() / 2);
}

uint64_t FrameClock::settle(uint64_t chosen, Micros now, Micros displayLead) {
    last_ = std::max({chosen, count(Wide(refreshAt(clampMicros(Wide(now) + displayLead))) + 1), last_});
    return last_;
}

}  // namespace toolbox
