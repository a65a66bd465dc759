#include "host/x11/X11Present.h"

#include <xcb/xcbext.h>
#include <sys/uio.h>

#include <algorithm>
#include <limits>
#include <array>
#include <chrono>
#include <cstdlib>

#include "host/Host.h"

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

namespace {

// Presents whose events may wait unread while the event loop waits: a program that presents
// outside frames for long (a menu held open) has them read now and then.
constexpr uint32_t kUnreadMost = 8;

// On the clock the server's UST counts: CLOCK_MONOTONIC, steady_clock's on Linux.
RefreshClock::Micros nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<X11Present::Question> X11Present::ask(X11Connection& x) {
    if (x.firstEvent(&xcb_present_id) < 0 || x.firstEvent(&xcb_xfixes_id) < 0) return std::nullopt;
    xcb_connection_t* c = x.get();
    return Question{xcb_present_query_version(c, 1, 0), xcb_xfixes_query_version(c, 2, 0)};
}

bool X11Present::answered(X11Connection& x, const Question& question) {
    xcb_connection_t* c = x.get();
    XcbReply<xcb_present_query_version_reply_t> p(xcb_present_query_version_reply(c, question.present, nullptr));
    XcbReply<xcb_xfixes_query_version_reply_t> f(xcb_xfixes_query_version_reply(c, question.fixes, nullptr));
    return p && f && f->major_version >= 2;
}

X11Present::X11Present(X11Connection& x, xcb_window_t window)
    : x_(x), window_(window), opcode_(xcb_get_extension_data(x.get(), &xcb_present_id)->major_opcode) {
    xcb_connection_t* c = x_.get();
    region_ = xcb_generate_id(c);
    xcb_xfixes_create_region(c, region_, 0, nullptr);
    x_.setPresentOpcode(opcode_);
    constexpr uint32_t kMask = XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY | XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY;
    events_.reset(x_.openAnother());
    if (!events_) {
        xcb_present_select_input(c, xcb_generate_id(c), window_, kMask);
        return;
    }
    // Sent as the server numbers the extension, which every connection shares: xcb's own
    // request would first ask this connection for the extension's number, a round trip.
    xcb_connection_t* e = events_.get();
    xcb_present_select_input_request_t request{};
    request.minor_opcode = XCB_PRESENT_SELECT_INPUT;
    request.eid = xcb_generate_id(e);
    request.window = window_;
    request.event_mask = kMask;
    std::array<iovec, 3> parts{};
    parts[2] = {&request, sizeof request};
    const xcb_protocol_request_t kind{.count = 1, .ext = nullptr, .opcode = opcode_, .isvoid = 1};
    xcb_send_request(e, 0, parts.data() + 2, &kind);
    if (xcb_flush(e) <= 0) x_.lost();
    watch_ = x_.poller().watch({[this] {
                                    const bool wanted = !hold_ || unread() > kUnreadMost;
                                    return pollfd{wanted ? xcb_get_file_descriptor(events_.get()) : -1, POLLIN, 0};
                                },
                                [this](short revents) {
                                    if (revents) readAll();
                                }});
}

X11Present::~X11Present() { xcb_xfixes_destroy_region(x_.get(), region_); }

std::optional<uint32_t> X11Present::send(X11Pixels& pixels, int x, int y, std::span<const pixman_box32_t> boxes,
                                         std::optional<RefreshClock::Micros> slot, bool whole) {
    xcb_connection_t* c = x_.get();
    if (!x_.awaitRoom(sizeof(xcb_xfixes_set_region_request_t) + boxes.size() * sizeof(xcb_rectangle_t) +
                      sizeof(xcb_present_pixmap_request_t)))
        return std::nullopt;
    // The update region is in the pixmap's coordinates. The vector keeps its room: after the
    // first frames, no allocation.
    rectangles_.clear();
    for (const auto& b : boxes)
        rectangles_.push_back(xcb_rectangle_t{int16_t(b.x1 - x), int16_t(b.y1 - y), uint16_t(b.x2 - b.x1),
                                              uint16_t(b.y2 - b.y1)});
    xcb_xfixes_set_region(c, region_, uint32_t(rectangles_.size()), rectangles_.data());
    const RefreshClock::Micros now = nowMicros();
    const uint64_t target = slot ? clock_.target(*slot, now) : clock_.target(now);
    // Until a completion has told the server's clock, a frame is copied at once, as a put
    // would be, not at the next refresh: those are start-up's first frames, on a window just
    // mapped black, and a refresh's wait there would only delay the first bars.
    const uint32_t options = target ? XCB_PRESENT_OPTION_NONE : XCB_PRESENT_OPTION_ASYNC;
    const uint32_t serial = ++serial_;
    if (!target) copiedAtOnce_ = serial;
    const uint32_t sequence = xcb_present_pixmap(c, window_, pixels.pixmap(), serial, XCB_NONE, region_, int16_t(x),
                                                 int16_t(y), XCB_NONE, XCB_NONE, XCB_NONE, options, target, 0, 0, 0,
                                                 nullptr)
                                  .sequence;
    if (whole) whole_ = serial;
    pixels.presentSent(serial);
    x_.presentSent(serial, sequence);
    return sequence;
}

void X11Present::readEvents() {
    if (events_ && unread()) readAll();
}

void X11Present::readAll() {
    xcb_connection_t* e = events_.get();
    // xcb reads the socket only when it holds no event already.
    while (XcbEvent event{xcb_poll_for_queued_event(e)}) take(*event);
    if (XcbEvent event{xcb_poll_for_event(e)})
        take(*event);
    else if (xcb_connection_has_error(e))
        x_.lost();
    while (XcbEvent event{xcb_poll_for_queued_event(e)}) take(*event);
}

void X11Present::take(const xcb_generic_event_t& event) {
    if (event.response_type != XCB_GE_GENERIC) return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_) return;
    uint32_t serial = 0;
    if (generic.event_type == XCB_PRESENT_IDLE_NOTIFY) {
        serial = reinterpret_cast<const xcb_present_idle_notify_event_t&>(event).serial;
        x_.presentIdle(serial);
    } else if (generic.event_type == XCB_PRESENT_COMPLETE_NOTIFY) {
        serial = reinterpret_cast<const xcb_present_complete_notify_event_t&>(event).serial;
        handle(event);
    }
    // A serial that makes no sense (past the last sent) counts for no more than the last.
    if (int32_t(serial - read_) > 0 && int32_t(serial - serial_) <= 0) read_ = serial;
}

bool X11Present::wholePending() {
    if (int32_t(whole_ - completed_) <= 0 || !events_) return int32_t(whole_ - completed_) > 0;
    xcb_connection_t* e = events_.get();
    const unsigned asked = xcb_get_input_focus(e).sequence;
    if (xcb_flush(e) <= 0) x_.lost();
    void* reply = nullptr;
    // The poller reads the events that come before the answer as it reads the answer.
    if (!x_.poller().waitUntil([&] { return xcb_poll_for_reply(e, asked, &reply, nullptr) != 0; }, x_.patienceFrom()))
        xcb_discard_reply(e, asked);
    std::free(reply);
    // What xcb read along with the answer.
    while (XcbEvent event{xcb_poll_for_queued_event(e)}) take(*event);
    return int32_t(whole_ - completed_) > 0;
}

bool X11Present::handle(const xcb_generic_event_t& event) {
    if (event.response_type != XCB_GE_GENERIC) return false;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_) return false;
    if (generic.event_type == XCB_PRESENT_COMPLETE_NOTIFY) {
        const auto& complete = reinterpret_cast<const xcb_present_complete_notify_event_t&>(event);
        if (complete.window == window_ && int32_t(complete.serial - completed_) > 0) completed_ = complete.serial;
        if (complete.kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP && complete.mode != XCB_PRESENT_COMPLETE_MODE_SKIP)
            if (!clock_.completed(complete.msc, complete.ust, int32_t(complete.serial - copiedAtOnce_) > 0, nowMicros()))
                x_.refusePresent();
    }
    return true;
}

}  // namespace toolbox
