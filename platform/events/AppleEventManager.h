// Apple-event handlers by class and ID, how an event record carries an Apple event (its class
// in `message`, its ID in `where`), and the dispatch of the high-level events that carry them.
#pragma once

#include <vector>

#include "AppleEvents.h"

namespace toolbox {

inline void carryAppleEvent(EventRecord& record, AEEventClass eventClass, AEEventID eventID) {
    record.what = kHighLevelEvent;
    record.message = eventClass;
    record.where = Point{static_cast<SInt16>(eventID >> 16), static_cast<SInt16>(eventID & 0xFFFF)};
}

inline AEEventID carriedEventID(const EventRecord& record) {
    return UInt32(UInt16(record.where.v)) << 16 | UInt16(record.where.h);
}

inline bool carriesAppleEvent(const EventRecord& record, AEEventClass eventClass, AEEventID eventID) {
    return record.what == kHighLevelEvent && record.message == eventClass && carriedEventID(record) == eventID;
}

class AppleEventManager {
public:
    OSErr install(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, UInt32 refcon);
    OSErr process(const EventRecord& event) const;

private:
    struct Handler {
        AEEventClass eventClass;
        AEEventID eventID;
        AEEventHandlerUPP proc;
        UInt32 refcon;
    };
    std::vector<Handler> handlers_;
};

}  // namespace toolbox
