// Apple-event handlers by class and ID, and the dispatch of the high-level events that
// carry Apple events.
#pragma once

#include <vector>

#include "AppleEvents.h"

namespace toolbox {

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
