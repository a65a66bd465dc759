// The display's refresh clock, as the display tells of the frames it showed (the X server's
// Present completions, a Wayland compositor's presentation feedback), and the refresh a frame
// is to reach the screen at: the one after the refresh its slot (the moment the animation's
// timer meant it for) falls in, so that frames meant 50 ms apart reach a 60 Hz screen exactly
// three refreshes apart, whatever the phase between the two clocks. A display that tells
// nothing leaves the timer's own grid: every frame is shown as soon as it comes.
#pragma once

#include <cstdint>
#include <optional>

namespace toolbox {

class FrameClock {
public:
    // Microseconds on CLOCK_MONOTONIC, as the X server's UST and the usual Wayland
    // presentation clock are.
    using Micros = int64_t;
    // Until the display has told or measured its own: a refresh at 60 Hz.
    static constexpr Micros kAssumedInterval = 16'667;
    // What a frame has, after its slot, to be drawn and sent in time for its refresh.
    static constexpr Micros kDrawingTime = 4'000;

    // Now, on the clock the display's times count.
    static Micros now();
    // A time told as seconds and nanoseconds, in microseconds; past what the count holds, its
    // end (which shown() refuses).
    static uint64_t micros(uint64_t seconds, uint32_t nanoseconds);

    // A frame reached the screen at refresh number `refresh`, at `ust`; `onRefresh` unless it was
    // shown as soon as it came (presented before the clock was known, or not in step with
    // the refresh). False, and the clock left as it was, when that makes no sense as told at
    // `now`: no time (UST 0), a time still to come, a count or a time that went back (the X
    // server keeps a window's count going on across monitors), or more refreshes than the
    // time between could hold. Any value is taken without overflow.
    bool shown(uint64_t refresh, uint64_t ust, bool onRefresh, Micros now);
    // The display says how long its refresh is, apart from any frame (0: it does not say): the
    // interval until two frames shown have measured it. Outside 1 ms to 1 s, not taken.
    void told(Micros interval);

    // The refresh for a frame whose slot is `slot`, sent at `now`: the first one the frame
    // can reach when it takes no more than kDrawingTime after its slot, or, for a frame sent
    // later than that, the first the display can still wait for. Never before the last one
    // given: a display shows a window's frames in the order of their refreshes. 0 (show at
    // once) while nothing shown has told the clock.
    uint64_t target(Micros slot, Micros now);
    // The same for a frame of no slot (an exposure repaired): the first refresh it can reach.
    uint64_t target(Micros now);

    // The refresh interval: measured over the frames shown, else as told, else assumed.
    Micros interval() const;

private:
    // The refresh under way at `t`.
    uint64_t refreshAt(Micros t) const;
    // `chosen`, or the first refresh a frame sent at `now` can reach, or the last one given.
    uint64_t settle(uint64_t chosen, Micros now, Micros displayLead);

    bool known_ = false;
    // Known from a frame shown when it came only: its count, not its phase.
    bool rough_ = false;
    int misses_ = 0;
    uint64_t count_ = 0;
    Micros ust_ = 0;
    // The interval is measured over the whole run since the anchor: one frame's lateness
    // weighs less the longer the run.
    uint64_t anchorCount_ = 0;
    Micros anchorUst_ = 0;
    Micros told_ = 0;
    uint64_t last_ = 0;
    std::optional<Micros> lastSlot_;
};

}  // namespace toolbox
