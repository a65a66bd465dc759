// The one event loop: host input becomes events, timers fire while the program waits, and
// the wait blocks in the host until the earliest thing that is due.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Events.h"
#include "events/EventQueue.h"
#include "events/Timer.h"
#include "host/Host.h"
#include "windows/Compositor.h"
#include "windows/WindowManager.h"

namespace toolbox {

class EventLoop {
public:
    EventLoop(Host& host, Compositor& compositor, WindowManager& windows);

    // WaitNextEvent: true with `out` filled when an event came, false once `sleep` ran out.
    bool waitNext(EventMask mask, EventRecord& out, UInt32 sleepTicks);
    // The quit Apple event, as a request to quit from outside becomes.
    void postQuit();
    bool take(EventMask mask, EventRecord& out) { return queue_.take(mask, out); }
    size_t queued() const { return queue_.size(); }
    // A quit Apple event waits in the queue (modal loops end for it and leave it there).
    bool quitQueued() const;
    // No input can come any more (a scripted host at its end): modal loops must not wait.
    bool inputExhausted() const { return host_.inputExhausted(); }

    // Called when the host's main screen changes size or scale, before the input after it is read.
    void onScreenChange(std::function<void(const ScreenChange&)> handler) { screenChanged_ = std::move(handler); }

    EventLoopTimerRef addTimer(EventLoopTimerUPP proc, void* userData, double delay, double interval);
    bool removeTimer(EventLoopTimerRef ref);

    // For tracking loops (drags, boxes, menus): the next mouse input, with timers firing
    // meanwhile and other input queued. A host that has no more input ends the tracking.
    MouseInput nextMouse();
    // For modal loops: blocks until input or a timer, fires what is due, queues the input.
    void pump();

    UInt32 ticks() const;
    EventModifiers modifiers() const;

private:
    // The host's next input until the deadline.
    std::optional<HostInput> nextInput(std::optional<Instant> deadline);
    void accept(const HostInput& input);
    void fireDueTimers();
    std::optional<Instant> nextTimerDeadline() const;
    EventRecord record(EventKind what, UInt32 message) const;
    // Where the mouse is, its button, and the modifiers held with it.
    void trackMouse(const MouseInput& input);

    Host& host_;
    Compositor& compositor_;
    WindowManager& windows_;
    Instant start_;
    EventQueue queue_;
    std::vector<std::unique_ptr<Timer>> timers_;
    Point mouse_{0, 0};
    HostModifiers held_{};
    bool buttonDown_ = false;
    uint32_t lastTimerId_ = 0;
    // How many fireDueTimers calls are under way, one inside another's routine.
    int firingDepth_ = 0;
    std::function<void(const ScreenChange&)> screenChanged_;
};

}  // namespace toolbox
