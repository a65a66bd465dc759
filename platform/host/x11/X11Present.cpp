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

// Presents whose events may wait unread while the event loop waits: a program that presents
// outside frames for long (a menu held open) has them read now and then.
constexpr uint32_t kUnreadMost = 8;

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

X11Present::X11Present(X11Connection& x, X11PresentState& state, xcb_window_t window)
    : x_(x), state_(state), window_(window), opcode_(xcb_get_extension_data(x.get(), &xcb_present_id)->major_opcode) {
    xcb_connection_t* c = x_.get();
    region_ = xcb_generate_id(c);
    // Refused, it ends Present's use as Present's own refusals do: the frames are put, a way
    // that needs no region.
    x_.refusalEnds(xcb_xfixes_create_region(c, region_, 0, nullptr).sequence, X11Connection::Refusal::present);
    state_.setOpcode(opcode_);
    events_.reset(x_.openAnother());
    if (!events_) {
        selectInput();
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
                                    const bool wanted =
                                        events_ && (!hold_ || unread() > kUnreadMost || !held_.empty());
                                    return pollfd{wanted ? xcb_get_file_descriptor(events_.get()) : -1, POLLIN, 0};
                                },
                                [this](short revents) {
                                    if (revents && events_) readAll();
                                }});
}

X11Present::~X11Present() { xcb_xfixes_destroy_region(x_.get(), region_); }

std::optional<uint32_t> X11Present::send(X11Pixels& pixels, int x, int y, std::span<const pixman_box32_t> boxes,
                                         std::optional<FrameClock::Micros> slot, bool whole) {
    xcb_connection_t* c = x_.get();
    if (!x_.hasRoom(sizeof(xcb_xfixes_set_region_request_t) + boxes.size() * sizeof(xcb_rectangle_t) +
                      sizeof(xcb_present_pixmap_request_t)))
        return std::nullopt;
    // The update region is in the pixmap's coordinates. The vector keeps its room: after the
    // first frames, no allocation.
    rectangles_.clear();
    for (const auto& b : boxes)
        rectangles_.push_back(xcb_rectangle_t{int16_t(b.x1 - x), int16_t(b.y1 - y), uint16_t(b.x2 - b.x1),
                                              uint16_t(b.y2 - b.y1)});
    x_.refusalEnds(xcb_xfixes_set_region(c, region_, uint32_t(rectangles_.size()), rectangles_.data()).sequence,
                   X11Connection::Refusal::present);
    const FrameClock::Micros now = FrameClock::now();
    uint64_t target = slot ? clock_.target(*slot, now) : clock_.target(now);
    // The server copies at once a present whose refresh has come, ahead of one sent before it
    // for that refresh and waiting in its queue: the earlier would land on top of the later
    // (a frame's bars over the whole screen repainted after it). One that would share the
    // refresh of a present not yet done goes to the refresh after.
    if (target) {
        if (target <= lastTarget_ && int32_t(serial_ - completed_) > 0) target = lastTarget_ + 1;
        lastTarget_ = std::max(target, lastTarget_);
    }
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
    state_.sent(serial, sequence);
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
        return eventsLost();
    while (XcbEvent event{xcb_poll_for_queued_event(e)}) take(*event);
}

void X11Present::eventsLost() {
    // The server closed the events' own connection, not ours: they come with the rest from
    // now on, as where it takes no second connection. Those of the presents still waiting go
    // to whoever selects them when they happen. (Its watch stays, idle: this may run inside it.)
    events_.reset();
    selectInput();
}

void X11Present::selectInput() {
    // Refused, no present's events would come.
    xcb_connection_t* c = x_.get();
    x_.refusalEnds(xcb_present_select_input(c, xcb_generate_id(c), window_, kMask).sequence,
                   X11Connection::Refusal::present);
}

void X11Present::take(const xcb_generic_event_t& event) {
    if (event.response_type != XCB_GE_GENERIC) return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_) return;
    uint32_t serial = 0;
    if (generic.event_type == XCB_PRESENT_IDLE_NOTIFY) {
        serial = reinterpret_cast<const xcb_present_idle_notify_event_t&>(event).serial;
        state_.idle(serial);
    } else if (generic.event_type == XCB_PRESENT_COMPLETE_NOTIFY) {
        serial = reinterpret_cast<const xcb_present_complete_notify_event_t&>(event).serial;
        handle(event);
    }
    // A serial that makes no sense (past the last sent) counts for no more than the last.
    if (int32_t(serial - read_) > 0 && int32_t(serial - serial_) <= 0) read_ = serial;
}

X11Present::Exposed X11Present::judge(const pixman_box32_t& box) {
    if (!wholePending()) return Exposed::lost;
    if (!events_) return Exposed::shownAgain;
    xcb_connection_t* e = events_.get();
    // Asked for every exposure: one read before an earlier question went is not covered by it.
    const unsigned asked = xcb_get_input_focus(e).sequence;
    if (xcb_flush(e) <= 0) {
        eventsLost();
        return wholePending() ? Exposed::shownAgain : Exposed::lost;
    }
    held_.push_back({box, asked, x_.patienceFrom()});
    return Exposed::held;
}

std::optional<pixman_box32_t> X11Present::exposed() {
    while (!held_.empty()) {
        const Held& first = held_.front();
        if (events_) {
            void* reply = nullptr;
            // The poller read the answer, and the events before it, off the connection.
            if (xcb_poll_for_reply(events_.get(), first.question, &reply, nullptr)) {
                std::free(reply);
            } else if (Clock::now() < first.until) {
                return std::nullopt;
            } else {
                // The answer, should it come, is dropped where it arrives.
                xcb_discard_reply(events_.get(), first.question);
            }
            // What xcb read along with the answer.
            while (XcbEvent event{xcb_poll_for_queued_event(events_.get())}) take(*event);
        }
        const pixman_box32_t box = first.box;
        held_.erase(held_.begin());
        if (!wholePending()) return box;
    }
    return std::nullopt;
}

bool X11Present::handle(const xcb_generic_event_t& event) {
    if (event.response_type != XCB_GE_GENERIC) return false;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_) return false;
    if (generic.event_type == XCB_PRESENT_COMPLETE_NOTIFY) {
        const auto& complete = reinterpret_cast<const xcb_present_complete_notify_event_t&>(event);
        const bool copied = complete.kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP && complete.mode != XCB_PRESENT_COMPLETE_MODE_SKIP;
        if (complete.window == window_ && copied && int32_t(complete.serial - completed_) < 0) landedLate_ = true;
        if (complete.window == window_ && int32_t(complete.serial - completed_) > 0) completed_ = complete.serial;
        if (copied)
            if (!clock_.shown(complete.msc, complete.ust, int32_t(complete.serial - copiedAtOnce_) > 0, FrameClock::now()))
                state_.refuse();
    }
    return true;
}

}  // namespace toolbox
