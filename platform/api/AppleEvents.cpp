// The Apple Event Manager's calls.
#include "AppleEvents.h"

#include "events/AppleEventManager.h"
#include "state/Managers.h"

// Passes handler installation and event processing on to the one Apple Event Manager. A UPP here
// is the procedure pointer itself, so nothing is allocated for it.
AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            UInt32 handlerRefcon, Boolean) {
    const OSErr err = toolbox::appleEventManager().install(eventClass, eventID, handler, handlerRefcon);
    // A failed installation counts as a startup failure as well as an error code.
    if (err != noErr) toolbox::failStartup("cannot install an Apple-event handler");
    return err;
}

OSErr AEProcessAppleEvent(const EventRecord* event) {
    if (!event) return paramErr;
    return toolbox::appleEventManager().process(*event);
}
