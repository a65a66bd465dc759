#include "host/x11/X11Host.h"

#include <xcb/randr.h>
#include <xcb/screensaver.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/ErrorLine.h"
#include "host/StartupDeadline.h"
#include "host/x11/X11Connection.h"
#include "host/x11/ServerQuestions.h"
#include "host/x11/X11Keyboard.h"
#include "quickdraw/Box.h"

namespace toolbox {

namespace {

// As long as the Wayland host waits for its compositor's first answers.

HostModifiers modifiersOf(uint16_t state) {
    return HostModifiers{(state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4)) != 0, (state & XCB_MOD_MASK_1) != 0,
                         (state & XCB_MOD_MASK_SHIFT) != 0};
}

template <typename Event>
const Event& as(const xcb_generic_event_t& e) {
    return reinterpret_cast<const Event&>(e);
}

// Sent by a client (SendEvent), not told by the server.
bool synthetic(const xcb_generic_event_t& e) { return (e.response_type & 0x80) != 0; }

// The environment's GDK_SCALE comes before the resources.
Scale scaleFrom(const std::string& resources) { return chooseScale(std::getenv("GDK_SCALE"), resources); }

}  // namespace

std::unique_ptr<Host> X11Host::open(const std::optional<HandedWindow>& handed, std::string& cause) {
    // Made first, so that the quit signals wait for the poller from here on: one that comes
    // while the server keeps start-up waiting ends it through the deadline's ticks.
    std::unique_ptr<X11Host> host(new X11Host());
    const char* display = std::getenv("DISPLAY");
    // The connection, the extensions' answers, the monitors and the window: all of start-up.
    StartupDeadline deadline(kStartupPatience, silenceCause(display ? display : "", kStartupPatience));
    host->x_ = X11Connection::open(host->poller_, cause);
    if (host->x_) {
        deadline.listen(host->x_->fd());
        host->presents_ = std::make_unique<X11PresentState>(*host->x_);
        host->putState_ = std::make_unique<X11PutState>(*host->x_);
    }
    if (!host->x_ || !host->start(handed, cause)) return nullptr;
    return host;
}

bool X11Host::start(const std::optional<HandedWindow>& handed, std::string& cause) {
    const bool own = !handed;
    const WindowQuestions questions = startExtensions(own);
    if (own) {
        monitor_ = mainMonitorAnswered(*x_, *questions.monitor, hasMonitors_);
        window_ = X11Window::make(*x_, monitor_, *questions.names, cause);
    } else {
        const auto* given = std::get_if<uint32_t>(&*handed);
        const xcb_window_t id = given ? xcb_window_t(*given) : x_->screen()->root;
        window_ = X11Window::adopt(*x_, id, monitor_, cause);
        // Its owner mapped it, or will: the exposure that then comes shows the frame again.
        mapSeen_ = true;
    }
    if (!window_) return false;
    width_ = monitor_.x2 - monitor_.x1, height_ = monitor_.y2 - monitor_.y1;
    puts_ = std::make_unique<X11Puts>(*x_, *window_);
    fills_ = std::make_unique<X11Fills>(*x_, window_->id(), window_->depth());
    if (canPresent_) present_ = std::make_unique<X11Present>(*x_, *presents_, window_->id());
    if (own && randrEvent_ >= 0)
        xcb_randr_select_input(x_->get(), x_->screen()->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    x_->flush();
    if (own) {
        // A window manager places the window and maps it a few milliseconds after it was made,
        // and the frames presented before then would be lost. Waited for here, the last of
        // start-up, and not by the first frame: presenting never waits.
        x_->awaitMapped(window_->id(), kMapPatience);
        mapSeen_ = true;
    }
    return true;
}

void X11Host::afterFirstFrame() {
    if (pastFirstFrame_) return;
    pastFirstFrame_ = true;
    // The screen saver that handed its window over is the one that would be held off. The
    // bus's library and connection are no part of the first frame either.
    if (!window_->handedOver()) inhibit_ = ScreenSaverInhibit::whileShowing(poller_);
    x_->flush();
}

X11Host::WindowQuestions X11Host::startExtensions(bool own) {
    xcb_connection_t* c = x_->get();
    WindowQuestions questions;
    // Every question asked before any answer is read: one round trip for them all, and one
    // more for those that need an extension's number from the first.
    for (xcb_extension_t* e :
         {&xcb_shm_id, &xcb_randr_id, &xcb_xkb_id, &xcb_screensaver_id, &xcb_present_id, &xcb_xfixes_id})
        xcb_prefetch_extension_data(c, e);
    const auto resources = askResources(*x_);
    watchResources(*x_);
    if (own) questions.names = X11Window::askNames(*x_);
    randrEvent_ = x_->firstEvent(&xcb_randr_id);
    const auto shmQuestion = ShmOffer::ask(*x_);
    const auto monitorsQuestion = askMonitors(*x_);
    if (own) questions.monitor = askMainMonitor(*x_, monitorsQuestion.has_value());
    const auto presentQuestion = X11Present::ask(*x_);
    keys_.start(c, x_->firstEvent(&xcb_xkb_id));
    if (own && x_->firstEvent(&xcb_screensaver_id) >= 0) {
        xcb_screensaver_suspend(c, 1);
        screenSaverSuspended_ = true;
    }
    const ShmOffer shm = ShmOffer::answered(*x_, shmQuestion);
    sharing_ = shm.sharing;
    putState_->setCompletionEvent(shm.completion);
    hasMonitors_ = hasMonitors(*x_, monitorsQuestion);
    canPresent_ = presentQuestion && X11Present::answered(*x_, *presentQuestion) && shm.pixmaps;
    scale_ = scaleFrom(resourcesText(*x_, resources));
    return questions;
}

std::unique_ptr<PixelBuffer> X11Host::allocate(int width, int height) {
    // Which spare segments the server is done with, read before one is taken up again.
    if (present_) present_->readEvents();
    auto pixels = std::make_unique<X11PixelCopies>(*x_, *presents_, *putState_, width, height, sharing_,
                                                   present_ ? window_->depth() : uint8_t(0));
    // A server that cannot reach our memory (another machine, another namespace) is sent
    // the pixels instead, from now on.
    if (pixels->sharing() == X11Pixels::Sharing::none) sharing_ = X11Pixels::Sharing::none;
    return pixels;
}

void X11Host::present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) {
    const Poller::NoWaits presenting(poller_);
    auto& copies = ownPixels<X11PixelCopies>(source, "X11");
    const pixman_box32_t screen{0, 0, width_, height_};
    const pixman_box32_t shown = intersection(screen, {x, y, x + copies.width(), y + copies.height()});
    // Kept, with its room, from one present to the next.
    parts_.clear();
    for (const auto& b : boxes)
        if (const auto part = intersection(b, shown); !isEmpty(part)) parts_.push_back(part);
    // While the server reads nothing, nothing goes to it that could fill the socket: the
    // parts are owed, and go with the first frame it is heard from again. So do those of a
    // frame the socket found no room for: what of them went is sent again.
    const auto owe = [&] {
        for (const auto& part : parts_) owed_.unite(Region::fromBox(part)), puts_->forget(part);
    };
    if (x_->silent()) return owe();
    // Drawn aside while the server holds every buffer: presented once it lets one go, and
    // never put meanwhile, as a put would come before the presents still waiting.
    X11Pixels* latest = copies.latest();
    if (!latest) {
        if (present_ && presents_->usable()) asideUntil_ = Clock::now() + x_->patience();
        return owe();
    }
    X11Pixels& pixels = *latest;
    // Back from drawing aside: the presents the server held then land at its next refreshes,
    // and one sent now for a refresh it has passed would go ahead of them and be painted over
    // by an older frame. The frames are owed until those have completed (within the patience).
    if (asideUntil_) {
        if (present_ && presents_->usable() && present_->queued() && Clock::now() < *asideUntil_) return owe();
        asideUntil_.reset();
    }
    // Frames were put while presents still waited for their refreshes (Present given up, or
    // pixels made without a pixmap meanwhile): those landed over the puts with older frames.
    // Once they have all completed, the window goes whole again.
    if (putOverPresents_ && (!present_ || present_->completed(*putOverPresents_))) {
        owed_.unite(Region::fromBox(screen));
        puts_->forget(screen);
        putOverPresents_.reset();
    }
    if (!owed_.empty()) {
        for (const auto& b : owed_.boxes())
            if (const auto part = intersection(b, shown); !isEmpty(part)) parts_.push_back(part);
        owed_.subtract(Region::fromBox(shown));
    }
    if (parts_.empty()) return;
    if (pixels.pixmap() && present_ && presents_->usable()) {
        const bool whole = std::any_of(parts_.begin(), parts_.end(), [&](const auto& p) { return sameBox(p, screen); });
        const auto sequence = present_->send(pixels, x, y, parts_, frame_, whole);
        if (!sequence) return owe();
        if (whole || !presented_) wholePut_ = *sequence;
        x_->setRefreshInterval(present_->interval());
    } else {
        if (present_ && present_->queued()) putOverPresents_ = present_->lastSerial();
        if (const auto whole = puts_->put(pixels, parts_, x, y, screen, !presented_))
            wholePut_ = *whole;
        else if (puts_->cutShort())
            return owe();
    }
    // Where some ports are shared and others not, what the shared ones put is not known.
    if (pixels.segment())
        for (const auto& part : parts_) puts_->forget(part);
    presented_ = true;
    x_->flush();
    afterFirstFrame();
}

void X11Host::presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) {
    const Poller::NoWaits presenting(poller_);
    X11Pixels* latest = ownPixels<X11PixelCopies>(source, "X11").latest();
    // Only where the pixels travel in the requests, and no present can be waiting for its
    // refresh (fills go at once, and would be painted over by an older frame's present).
    // What is owed, what waits for the window's map, a server that reads nothing and pixels
    // drawn aside go the way of every present.
    if (present_ || !latest || latest->segment() || changes.fills.empty() || x_->silent() || !owed_.empty() || !mapSeen_)
        return present(source, x, y, changes.boxes);
    X11Pixels& pixels = *latest;
    const pixman_box32_t screen{0, 0, width_, height_};
    const pixman_box32_t shown = intersection(screen, {x, y, x + pixels.width(), y + pixels.height()});
    sortedFills_.clear();
    sortedPixels_.clear();
    for (const auto& f : changes.fills)
        if (const auto part = intersection(f.box, shown); !isEmpty(part)) sortedFills_.push_back({part, f.pixel});
    for (const auto& b : changes.pixels)
        if (const auto part = intersection(b, shown); !isEmpty(part)) sortedPixels_.push_back(part);
    if (sortedFills_.empty() && sortedPixels_.empty()) return;
    // A frame the socket found no room for all of goes with the next one, whole.
    const auto owe = [&] {
        for (const auto& f : sortedFills_) owed_.unite(Region::fromBox(f.box)), puts_->forget(f.box);
        for (const auto& part : sortedPixels_) owed_.unite(Region::fromBox(part)), puts_->forget(part);
    };
    const auto sent = fills_->send(sortedFills_);
    if (!sent.all) return owe();
    // What was sent there before is no longer what the window shows; the pixels, which may
    // overlap the fills, go after them.
    for (const auto& f : sortedFills_) puts_->forget(f.box);
    const auto putWhole = sortedPixels_.empty() ? std::nullopt : puts_->put(pixels, sortedPixels_, x, y, screen, false);
    if (puts_->cutShort() && !sortedPixels_.empty()) return owe();
    const bool whole = std::any_of(changes.boxes.begin(), changes.boxes.end(),
                                   [&](const auto& b) { return sameBox(intersection(b, shown), screen); });
    // An exposure the server made before the fills of all the window, or of the first present
    // of all, is made good by them.
    if (sent.first && (whole || !presented_))
        wholePut_ = *sent.first;
    else if (putWhole)
        wholePut_ = *putWhole;
    presented_ = true;
    x_->flush();
    afterFirstFrame();
}

void X11Host::beginFrame(Instant moment) {
    const Poller::NoWaits framing(poller_);
    // On the clock the server's UST counts: CLOCK_MONOTONIC, steady_clock's on Linux.
    frame_ = std::chrono::duration_cast<std::chrono::microseconds>(moment.time_since_epoch()).count();
    // What the server said of the frames before, read now, when it is needed: the pixmap's
    // IdleNotify before it is drawn into, and the refresh clock's last completion.
    if (present_) present_->readEvents();
    x_->spares().dropStale(*x_, moment);
}

std::optional<HostInput> X11Host::waitInput(std::optional<Instant> deadline) {
    // A descriptor is read only once a poll says it has something: a wake-up by the clock
    // costs no read that would find nothing. Every call polls at least once, if only for no
    // time, so that input is seen even by a caller whose deadline has always passed.
    bool polled = false;
    for (;;) {
        x_->flush();
        while (XcbEvent event = x_->nextEvent())
            if (auto input = translate(*event)) return input;
        if (present_)
            if (const auto lost = present_->exposed()) return exposure(*lost);
        // Wherever the older frame differs from the newer, the window lost the newer's pixels.
        if (present_ && present_->takeLandedLate()) return exposure({0, 0, width_, height_});
        if (poller_.takeQuit()) return QuitRequest{};
        // Acted on only once what had come was read, and once a refresh at most: a storm of
        // them is one change, to the latest state.
        std::optional<Instant> wake = deadline;
        if (polled && told_.any()) {
            if (Clock::now() >= nextFollow_) {
                if (auto change = followTold()) return change;
            } else if (!wake || nextFollow_ < *wake) {
                wake = nextFollow_;
            }
        }
        if (polled && deadline && Clock::now() >= *deadline) return std::nullopt;
        if (present_) present_->holdEvents(true);
        poller_.poll(wake);
        if (present_) present_->holdEvents(false);
        polled = true;
    }
}

std::optional<HostInput> X11Host::translate(const xcb_generic_event_t& event) {
    if (present_ && present_->handle(event)) return std::nullopt;
    const int type = event.response_type & 0x7F;
    switch (type) {
    case XCB_KEY_PRESS: return keys_.translate(as<xcb_key_press_event_t>(event), true);
    case XCB_KEY_RELEASE: return keys_.translate(as<xcb_key_press_event_t>(event), false);
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto& b = as<xcb_button_press_event_t>(event);
        if (b.detail != 1) return std::nullopt;
        return MouseInput{type == XCB_BUTTON_PRESS ? MouseInput::Phase::down : MouseInput::Phase::up,
                          scale_.toPoints(b.event_x), scale_.toPoints(b.event_y), modifiersOf(b.state)};
    }
    case XCB_MOTION_NOTIFY: {
        const auto& m = as<xcb_motion_notify_event_t>(event);
        return MouseInput{MouseInput::Phase::move, scale_.toPoints(m.event_x), scale_.toPoints(m.event_y),
                          modifiersOf(m.state)};
    }
    case XCB_EXPOSE: {
        const auto& e = as<xcb_expose_event_t>(event);
        // Mapping the window exposes all of it, before anything or after the first present
        // (which may be waiting for its refresh): the window shows its background there,
        // as the core knows, or is shown again by what follows.
        if (!presented_ || int32_t(event.full_sequence - wholePut_) < 0) return std::nullopt;
        const pixman_box32_t box{e.x, e.y, e.x + e.width, e.y + e.height};
        if (present_ && present_->judge(box) != X11Present::Exposed::lost) return std::nullopt;
        return exposure(box);
    }
    // The size and the end of the window are the server's word: any client may send these
    // (SendEvent), and a window manager sends them of a window it moved, with the size it
    // gave before. A real one follows every real change.
    case XCB_CONFIGURE_NOTIFY: {
        const auto& c = as<xcb_configure_notify_event_t>(event);
        if (c.window != window_->id() || synthetic(event)) return std::nullopt;
        told_.size = {c.width, c.height};
        return std::nullopt;
    }
    case XCB_DESTROY_NOTIFY:
        if (as<xcb_destroy_notify_event_t>(event).window == window_->id() && !synthetic(event)) windowGone();
        return std::nullopt;
    case 0:
        // An error that names the window says it is gone only when the server, asked, says
        // so too: one is no word of the server's on the window (a proxy's, or one that named
        // the window in passing).
        if (window_->handedOver() && window_->goneBy(as<xcb_generic_error_t>(event)) && !windowThere()) windowGone();
        break;
    case XCB_PROPERTY_NOTIFY:
        if (resourcesChanged(*x_, as<xcb_property_notify_event_t>(event))) told_.resources = true;
        return std::nullopt;
    case XCB_MAP_NOTIFY:
        mapSeen_ = true;
        window_->focus();
        return std::nullopt;
    case XCB_FOCUS_OUT:
        keys_.focusLost();
        return std::nullopt;
    case XCB_FOCUS_IN:
        // The keyboard follows the pointer, which is over us: nobody holds the focus any more
        // (the window that had it went away, and there is no window manager to pass it on).
        if (as<xcb_focus_in_event_t>(event).detail == XCB_NOTIFY_DETAIL_POINTER) window_->focus();
        return std::nullopt;
    case XCB_CLIENT_MESSAGE:
        if (window_->closeRequested(as<xcb_client_message_event_t>(event))) {
            // From here on a wait inside drawing ends the process, as a quit signal's would.
            poller_.quitting();
            return QuitRequest{};
        }
        return std::nullopt;
    default: break;
    }
    keys_.follow(event);
    if (randrEvent_ >= 0 && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvent_ + XCB_RANDR_NOTIFY))
        told_.monitors = true;
    return std::nullopt;
}

std::optional<HostInput> X11Host::followTold() {
    const auto told = told_;
    told_ = {};
    const auto interval = std::chrono::microseconds(present_ ? present_->interval() : FrameClock::kAssumedInterval);
    nextFollow_ = Clock::now() + interval;
    // A new monitor moves the window, whose new size then comes as its own notification.
    if (told.monitors) followMonitors();
    bool changed = false;
    if (told.resources) changed = followScale();
    if (told.size && (told.size->first != width_ || told.size->second != height_)) {
        width_ = told.size->first, height_ = told.size->second;
        changed = true;
    }
    if (!changed) return std::nullopt;
    return ScreenChange{screenWidth(), screenHeight(), scale_};
}

HostInput X11Host::exposure(const pixman_box32_t& box) {
    // The server painted the background there, over whatever it was sent.
    puts_->forget(box);
    // Every point the lost pixels touch.
    const auto lost = scale_.toPoints(box);
    return Exposure{lost.x1, lost.y1, lost.x2 - lost.x1, lost.y2 - lost.y1};
}

bool X11Host::windowThere() {
    if (x_->awaitReply<xcb_get_geometry_reply_t>(xcb_get_geometry(x_->get(), window_->id()).sequence)) return true;
    // A server that did not answer within the patience said nothing of it.
    return x_->silent();
}

void X11Host::windowGone() {
    // A screen saver ends its hack with SIGTERM and then takes its window away: both are
    // there when the process next looks, and the quit is what the owner meant.
    poller_.poll(Clock::now());
    if (poller_.takeQuit()) Poller::quitNow();
    char id[16];
    std::snprintf(id, sizeof id, "0x%x", window_->id());
    if (window_->handedOver()) fatal(std::string("the window ") + id + " handed over went away");
    fatal(std::string("the program's window ") + id + " was destroyed by another client");
}

void X11Host::followMonitors() {
    const pixman_box32_t monitor = mainMonitor(*x_, hasMonitors_);
    if (sameBox(monitor, monitor_)) return;
    monitor_ = monitor;
    // The new size comes back as the window's configure notification.
    window_->moveTo(monitor_);
}

bool X11Host::followScale() {
    // Rare enough (a desktop's settings changed) for a round trip of its own.
    const Scale scale = scaleFrom(resourcesText(*x_, askResources(*x_)));
    if (scale == scale_) return false;
    scale_ = scale;
    return true;
}

void X11Host::setIcon(int width, int height, std::span<const uint32_t> pixels) {
    // Sent with the next flush (the next wait or present): no round trip of its own.
    window_->setIcon(width, height, pixels);
}

void X11Host::setCursorVisible(bool visible) {
    // Sent with whatever comes next: the cursor shown and hidden again at start-up is one
    // change the pointer never shows.
    window_->setCursorVisible(visible);
}

void X11Host::restore() {
    present_.reset();
    fills_.reset();
    puts_.reset();
    window_.reset();
    if (screenSaverSuspended_) xcb_screensaver_suspend(x_->get(), 0);
    inhibit_.reset();
    // A broken connection has nothing left to restore, and a stopped server is not waited for.
    x_->flushIfRoom();
    poller_.sayForbiddenWaits();
}

}  // namespace toolbox
