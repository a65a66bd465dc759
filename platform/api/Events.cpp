// The Event Manager's and the event-loop timers' calls.
#include "Events.h"

#include "Timers.h"
#include "events/EventLoop.h"
#include "state/Managers.h"

using toolbox::eventLoop;

// Forwards event waiting, ticks and timers to the single event loop, whose address also serves as
// the opaque loop reference that timer installation checks.
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle) {
    toolbox::startupDone();
    // A caller may pass null and still get the result; the event's record then lands here.
    EventRecord scratch;
    return eventLoop().waitNext(mask, event ? *event : scratch, sleep);
}

UInt32 TickCount() { return eventLoop().ticks(); }

EventLoopRef GetCurrentEventLoop() { return reinterpret_cast<EventLoopRef>(&eventLoop()); }

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
    // Only the reference from GetCurrentEventLoop is accepted, so a null loop is refused too.
    if (loop != GetCurrentEventLoop() || !proc) return paramErr;
    EventLoopTimerRef timer = eventLoop().addTimer(proc, userData, fireDelay, interval);
    if (outTimer) *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) { return eventLoop().removeTimer(timer) ? noErr : paramErr; }
