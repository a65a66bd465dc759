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
#include <utility>
#include <vector>

#include "host/FrameClock.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"
#include "host/x11/X11PresentState.h"

namespace toolbox {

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

    // Presents to `window`, which a server that answered yes has, telling `state` of what it
    // sends and hears.
    X11Present(X11Connection& x, X11PresentState& state, xcb_window_t window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Presents `boxes` (window coordinates, inside the pixmap placed at x, y) for the refresh of
    // `slot`, the moment the frame was meant for; with none, for the first refresh it can reach.
    // `whole` when they cover the window. Returns the request's number; nothing when the
    // socket found no room for it (X11Connection::hasRoom), and nothing was sent.
    std::optional<uint32_t> send(X11Pixels& pixels, int x, int y, std::span<const pixman_box32_t> boxes,
                  std::optional<FrameClock::Micros> slot, bool whole);
    // What comes of what the window lost by an exposure, `box`: shown again by a present of
    // the whole window still waiting for its refresh, or lost. (Events come in the order they
    // happened: an exposure read before the present's completion happened before its copy.)
    // Where the completions come on a connection of their own, only a round trip there reads
    // every one made before the exposure: the exposure is held then, its question asked, and
    // judged once the poller has read the answer (exposed()). Nothing waits for it.
    enum class Exposed { shownAgain, lost, held };
    Exposed judge(const pixman_box32_t& box);
    // The next held exposure whose answer came (or that waited the patience) and that no
    // present of the whole window shows again; those it shows again are let go.
    std::optional<pixman_box32_t> exposed();
    // A present completed after a newer one had (the server copies at once a present whose
    // refresh has passed, ahead of an older one still waiting in its queue: so after it stopped
    // for a while), and painted an older frame over a newer: true once, when that was told.
    bool takeLandedLate() { return std::exchange(landedLate_, false); }
    // Reads the events that came since the last frame, when some are owed: one read.
    void readEvents();
    // While the event loop waits, the events wait too, unless many are unread.
    void holdEvents(bool hold) { hold_ = hold; }
    // A present sent has not completed yet.
    bool queued() const { return int32_t(serial_ - ended()) > 0; }
    // The serial of the last present sent, and whether the present of `serial` has completed.
    uint32_t lastSerial() const { return serial_; }
    bool completed(uint32_t serial) const { return int32_t(serial - ended()) <= 0; }
    // The display's refresh interval in microseconds, as the completions tell it.
    FrameClock::Micros interval() const { return clock_.interval(); }
    // True when `event` was one of Present's, now taken note of. A completion that makes no
    // sense (FrameClock::shown) ends the use of Present: the frames are put instead.
    bool handle(const xcb_generic_event_t& event);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    // One read of the events' connection, and what xcb holds of it already.
    void readAll();
    // The events' connection is gone: they come on x_ from now on.
    void eventsLost();
    // Present's events asked for on x_.
    void selectInput();
    static constexpr uint32_t kMask = XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY | XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY;
    void take(const xcb_generic_event_t& event);
    // Presents whose events are unread.
    uint32_t unread() const { return serial_ - read_; }
    bool wholePending() const { return int32_t(whole_ - ended()) > 0; }
    // The last present that will not land any more: completed, or answered with an error,
    // which never completes.
    uint32_t ended() const {
        const uint32_t failed = state_.failed();
        return int32_t(failed - completed_) > 0 ? failed : completed_;
    }
    // Exposures held until a round trip on the events' connection was answered.
    struct Held {
        pixman_box32_t box;
        unsigned question;
        Instant until;
    };
    std::vector<Held> held_;

    X11Connection& x_;
    X11PresentState& state_;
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
    bool landedLate_ = false;
    // The latest refresh a present was sent for.
    uint64_t lastTarget_ = 0;
    // The last present copied as soon as it came, not at a refresh.
    uint32_t copiedAtOnce_ = 0;
    FrameClock clock_;
    std::vector<xcb_rectangle_t> rectangles_;
};

}  // namespace toolbox
