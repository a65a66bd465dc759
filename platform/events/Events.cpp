// The Event Manager's and the event-loop timers' calls.
#include "Events.h"

#include "Timers.h"
#include "core/Toolbox.h"

using toolbox::Toolbox;

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle) {
    auto& tb = Toolbox::get();
    tb.startupDone();
    // With a null event the wait still takes an event off the queue, and its contents are
    // discarded.
    EventRecord scratch;
    return tb.events.waitNext(mask, event ? *event : scratch, sleep);
}

UInt32 TickCount() { return Toolbox::get().events.ticks(); }

EventLoopRef GetCurrentEventLoop() { return reinterpret_cast<EventLoopRef>(&Toolbox::get().events); }

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
    auto& tb = Toolbox::get();
    // A null routine must be refused here, since Timer::fire calls it unchecked.
    if (loop != GetCurrentEventLoop() || !proc) return paramErr;
    EventLoopTimerRef timer = tb.events.addTimer(proc, userData, fireDelay, interval);
    // Without outTimer the timer is installed all the same; its routine still receives the
    // reference.
    if (outTimer) *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
    // A one-shot timer is inactive before its routine runs, so removing it from there, or later,
    // gives paramErr.
    return Toolbox::get().events.removeTimer(timer) ? noErr : paramErr;
}
