#include "events/EventLoop.h"

#include <algorithm>

#include "AppleEvents.h"
#include "core/OutOfMemory.h"
#include "events/AppleEventManager.h"

namespace toolbox {

namespace {

constexpr auto kTick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, s)));
}

Point pointOf(int x, int y) { return Point{static_cast<SInt16>(y), static_cast<SInt16>(x)}; }

}  // namespace

EventLoop::EventLoop(Host& host, Compositor& compositor, WindowManager& windows)
    : host_(host), compositor_(compositor), windows_(windows), start_(host.now()) {
    timers_.reserve(8);
}

UInt32 EventLoop::ticks() const { return static_cast<UInt32>((host_.now() - start_) / kTick); }

EventModifiers EventLoop::modifiers() const {
    EventModifiers m = buttonDown_ ? 0 : btnState;
    if (held_.command) m |= cmdKey;
    if (held_.option) m |= optionKey;
    if (held_.shift) m |= shiftKey;
    return m;
}

EventRecord EventLoop::record(EventKind what, UInt32 message) const {
    return EventRecord{what, message, ticks(), mouse_, modifiers()};
}

bool EventLoop::quitQueued() const {
    return queue_.holds([](const EventRecord& e) { return carriesAppleEvent(e, kCoreEventClass, kAEQuitApplication); });
}

void EventLoop::trackMouse(const MouseInput& m) {
    held_ = m.modifiers;
    mouse_ = pointOf(m.x, m.y);
    if (m.phase != MouseInput::Phase::move) buttonDown_ = m.phase == MouseInput::Phase::down;
}

void EventLoop::accept(const HostInput& input) {
    if (const auto* key = std::get_if<KeyInput>(&input)) {
        held_ = key->modifiers;
        const EventKind what = key->phase == KeyInput::Phase::down     ? keyDown
                               : key->phase == KeyInput::Phase::repeat ? autoKey
                                                                       : keyUp;
        queue_.post(record(what, key->character));
    } else if (const auto* m = std::get_if<MouseInput>(&input)) {
        trackMouse(*m);
        if (m->phase != MouseInput::Phase::move) queue_.post(record(buttonDown_ ? mouseDown : mouseUp, 0));
    } else if (const auto* lost = std::get_if<Exposure>(&input)) {
        compositor_.exposed(Region(lost->x, lost->y, lost->x + lost->width, lost->y + lost->height));
    } else if (const auto* change = std::get_if<ScreenChange>(&input)) {
        if (screenChanged_) screenChanged_(*change);
    } else {
        postQuit();
    }
}

void EventLoop::postQuit() {
    EventRecord quit = record(kHighLevelEvent, 0);
    carryAppleEvent(quit, kCoreEventClass, kAEQuitApplication);
    queue_.post(quit);
}

std::optional<HostInput> EventLoop::nextInput(std::optional<Instant> deadline) {
    try {
        return host_.waitInput(deadline);
    } catch (const std::bad_alloc&) {
        // The host's own needs: the keymap, fetched when the first key comes.
        outOfMemory("read the display's input");
    }
}

EventLoopTimerRef EventLoop::addTimer(EventLoopTimerUPP proc, void* userData, double delay, double interval) {
    try {
        timers_.push_back(
            std::make_unique<Timer>(++lastTimerId_, proc, userData, host_.now() + seconds(delay), seconds(interval)));
    } catch (const std::bad_alloc&) {
        outOfMemory("install a timer");
    }
    return timers_.back()->ref();
}

bool EventLoop::removeTimer(EventLoopTimerRef ref) {
    // Only marked here; the timers that ended go once no routine is running.
    for (auto& t : timers_)
        if (t->ref() == ref && t->active()) {
            t->cancel();
            return true;
        }
    return false;
}

std::optional<Instant> EventLoop::nextTimerDeadline() const {
    std::optional<Instant> next;
    for (const auto& t : timers_)
        if (t->active() && (!next || t->deadline() < *next)) next = t->deadline();
    return next;
}

void EventLoop::fireDueTimers() {
    // By index, and nothing removed while a routine runs: a routine may install or remove
    // timers, itself included, or wait for events and so fire timers in turn.
    ++firingDepth_;
    for (size_t i = 0; i < timers_.size(); ++i) {
        const Instant now = host_.now();
        if (!timers_[i]->due(now)) continue;
        // What the routine asks of the Toolbox may need memory: a failure ends here, not in
        // std::terminate.
        host_.beginFrame(timers_[i]->deadline());
        try {
            timers_[i]->fire(now);
        } catch (const std::bad_alloc&) {
            outOfMemory("run a timer's routine");
        }
        host_.endFrame();
    }
    if (--firingDepth_ == 0) std::erase_if(timers_, [](const auto& t) { return !t->active(); });
}

bool EventLoop::waitNext(EventMask mask, EventRecord& out, UInt32 sleepTicks) {
    const Instant deadline = host_.now() + sleepTicks * kTick;
    // A wait that ended at its deadline with nothing has just looked: asking again at once
    // would cost a poll a frame and find nothing. Input that comes meanwhile ends the next wait.
    bool looked = false;
    for (;;) {
        if (!looked)
            while (auto input = nextInput(host_.now())) accept(*input);
        fireDueTimers();
        compositor_.presentPending();
        if (queue_.take(mask, out)) return true;
        if (mask & updateMask)
            if (Window* w = windows_.nextNeedingUpdate()) {
                out = record(updateEvt, w->id());
                return true;
            }
        if (host_.now() >= deadline) {
            out = record(nullEvent, 0);
            return false;
        }
        const auto timer = nextTimerDeadline();
        const auto input = nextInput(timer ? std::min(*timer, deadline) : deadline);
        looked = !input;
        if (input) accept(*input);
    }
}

void EventLoop::pump() {
    fireDueTimers();
    compositor_.presentPending();
    if (auto input = nextInput(nextTimerDeadline())) {
        accept(*input);
        while (auto more = nextInput(host_.now())) accept(*more);
    }
    // What came due during the wait goes before the input that ended it.
    fireDueTimers();
}

MouseInput EventLoop::nextMouse() {
    // A release may have come with the press that started the tracking, and wait queued.
    EventRecord up;
    if (queue_.take(mUpMask, up)) {
        const HostModifiers held{(up.modifiers & cmdKey) != 0, (up.modifiers & optionKey) != 0,
                                 (up.modifiers & shiftKey) != 0};
        return MouseInput{MouseInput::Phase::up, up.where.h, up.where.v, held};
    }
    for (;;) {
        fireDueTimers();
        compositor_.presentPending();
        auto input = nextInput(nextTimerDeadline());
        if (!input) {
            if (!host_.inputExhausted()) continue;
            buttonDown_ = false;
            return MouseInput{MouseInput::Phase::up, mouse_.h, mouse_.v, held_};
        }
        if (const auto* m = std::get_if<MouseInput>(&*input)) {
            trackMouse(*m);
            return *m;
        }
        accept(*input);
    }
}

}  // namespace toolbox
