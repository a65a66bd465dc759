// The display's refresh clock, as the X server's Present completions tell it, and the refresh
// a frame is to reach the screen at: the one after the refresh its slot (the moment the
// animation's timer meant it for) falls in, so that frames meant 50 ms apart reach a 60 Hz
// screen exactly three refreshes apart, whatever the phase between the two clocks.
#pragma once

#include <cstdint>
#include <optional>

namespace toolbox {

class RefreshClock {
public:
    // Microseconds on CLOCK_MONOTONIC, as the server's UST is.
    using Micros = int64_t;
    // Until two completions have measured it.
    static constexpr Micros kAssumedInterval = 16'667;
    // What a frame has, after its slot, to be drawn and sent in time for its refresh.
    static constexpr Micros kDrawingTime = 4'000;

    // A frame reached the screen at refresh `msc`, at `ust`; `onRefresh` unless it was
    // copied as soon as it came (presented before the clock was known). False, and the clock
    // left as it was, when the completion makes no sense as one told at `now`: no time
    // (UST 0), a time still to come, a count or a time that went back (the server keeps a
    // window's count going on across monitors), or more refreshes than the time between
    // could hold. Any value is taken without overflow.
    bool completed(uint64_t msc, uint64_t ust, bool onRefresh, Micros now);

    // The refresh for a frame whose slot is `slot`, sent at `now`: the first one the frame
    // can reach when it takes no more than kDrawingTime after its slot, or, for a frame sent
    // later than that, the first the server can still wait for. Never before the
    // last one given: the server shows a window's frames in the order of their refreshes. 0
    // (show at once) while no completion has told the clock.
    uint64_t target(Micros slot, Micros now);
    // The same for a frame of no slot (an exposure repaired): the first refresh it can reach.
    uint64_t target(Micros now);

    Micros interval() const;

private:
    // The refresh under way at `t`.
    uint64_t refreshAt(Micros t) const;
    // `chosen`, or the first refresh a frame sent at `now` can reach, or the last one given.
    uint64_t settle(uint64_t chosen, Micros now, Micros serverLead);

    bool known_ = false;
    // Known from a frame copied when it came only: its count, not its phase.
    bool rough_ = false;
    int misses_ = 0;
    uint64_t msc_ = 0;
    Micros ust_ = 0;
    // The interval is measured over the whole run since the anchor: one completion's lateness
    // weighs less the longer the run.
    uint64_t anchorMsc_ = 0;
    Micros anchorUst_ = 0;
    uint64_t last_ = 0;
    std::optional<Micros> lastSlot_;
};

}  // namespace toolbox
