/*
 * Maps an event class and ID to one handler and hands high-level events to it. A linear search
 * serves both calls, and install replaces a matching entry, so no pair occurs twice.
 */
#include "events/AppleEventManager.h"

#include <algorithm>

namespace toolbox {

OSErr AppleEventManager::install(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                                 UInt32 refcon) {
    if (!handler) return paramErr;
    auto same = [&](const Handler& h) { return h.eventClass == eventClass && h.eventID == eventID; };
    auto it = std::find_if(handlers_.begin(), handlers_.end(), same);
    if (it != handlers_.end())
        *it = Handler{eventClass, eventID, handler, refcon};
    else
        handlers_.push_back(Handler{eventClass, eventID, handler, refcon});
    return noErr;
}

OSErr AppleEventManager::process(const EventRecord& event) const {
    if (event.what != kHighLevelEvent) return errAENotAppleEvent;
    const AEEventClass eventClass = event.message;
    // The ID comes back from two signed halves: 0x00018000 travels as v = 1, h = -32768.
    const AEEventID eventID = carriedEventID(event);
    for (const auto& h : handlers_) {
        if (h.eventClass != eventClass || h.eventID != eventID) continue;
        const AppleEvent appleEvent{typeAppleEvent, eventClass, eventID};
        AppleEvent reply{typeAppleEvent, eventClass, eventID};
        // Returning straight from the call keeps the loop off handlers_, which the handler may
        // have grown.
        return h.proc(&appleEvent, &reply, h.refcon);
    }
    return errAEEventNotHandled;
}

}  // namespace toolbox
