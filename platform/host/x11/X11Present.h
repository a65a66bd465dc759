// Presenting through the X Present extension: a port's pixmap copied to the window at the
// refresh its frame is meant for, exactly the boxes asked for (an XFixes region, made once and
// set anew each time), with no round trip. The server's completions keep the refresh clock.
//
// Present's events (a CompleteNotify and an IdleNotify a frame) come on a connection of their
// own, which the event loop's wait leaves alone: they are read when the next frame is due, or
// when drawing needs a pixmap back, so that the process wakes once a frame, for its timer,
// while input on the main connection still wakes it at once. Where the server takes no
// second connection they come with the rest, and wake it as they come.
#pragma once

#include <xcb/present.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <pixman.h>

#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <vector>

#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"

namespace toolbox {

// The display's refresh clock, as the X server's Present completions tell it, and the refresh
// a frame is to reach the screen at: the one after the refresh its slot (the moment the
// animation's timer meant it for) falls in, so that frames meant 50 ms apart reach a 60 Hz
// screen exactly three refreshes apart, whatever the phase between the two clocks.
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

class X11Present {
public:
    // Whether the server has Present and XFixes 2.0, asked with the host's other questions
    // and answered with them: one round trip for all.
    struct Question {
        xcb_present_query_version_cookie_t present;
        xcb_xfixes_query_version_cookie_t fixes;
    };
    static std::optional<Question> ask(X11Connection& x);
    static bool answered(X11Connection& x, const Question& question);

    // Presents to `window`, which a server that answered yes has.
    X11Present(X11Connection& x, xcb_window_t window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Presents `boxes` (window coordinates, inside the pixmap placed at x, y) for the refresh of
    // `slot`, the moment the frame was meant for; with none, for the first refresh it can reach.
    // `whole` when they cover the window. Returns the request's number; nothing when the
    // socket found no room for it (X11Connection::awaitRoom), and nothing was sent.
    std::optional<uint32_t> send(X11Pixels& pixels, int x, int y, std::span<const pixman_box32_t> boxes,
                  std::optional<RefreshClock::Micros> slot, bool whole);
    // True while a present of the whole window waits for its refresh: whatever the window lost
    // before it is shown again by it. (Events come in the order they happened: an exposure
    // read before the present's completion happened before its copy. Where the completions
    // come on a connection of their own, a round trip there reads every one made before.)
    bool wholePending();
    // Reads the events that came since the last frame, when some are owed: one read.
    void readEvents();
    // While the event loop waits, the events wait too, unless many are unread.
    void holdEvents(bool hold) { hold_ = hold; }
    // The display's refresh interval in microseconds, as the completions tell it.
    RefreshClock::Micros interval() const { return clock_.interval(); }
    // True when `event` was one of Present's, now taken note of. A completion that makes no
    // sense (RefreshClock::completed) ends the use of Present: the frames are put instead.
    bool handle(const xcb_generic_event_t& event);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    // One read of the events' connection, and what xcb holds of it already.
    void readAll();
    void take(const xcb_generic_event_t& event);
    // Presents whose events are unread.
    uint32_t unread() const { return serial_ - read_; }

    X11Connection& x_;
    // The connection the events come on; null where they come on x_.
    std::unique_ptr<xcb_connection_t, Disconnect> events_;
    Poller::Watch watch_;
    bool hold_ = false;
    // The last serial whose events were read.
    uint32_t read_ = 0;
    xcb_window_t window_;
    uint8_t opcode_;
    uint32_t region_;
    uint32_t serial_ = 0;
    uint32_t whole_ = 0, completed_ = 0;
    // The last present copied as soon as it came, not at a refresh.
    uint32_t copiedAtOnce_ = 0;
    RefreshClock clock_;
    std::vector<xcb_rectangle_t> rectangles_;
};

}  // namespace toolbox
