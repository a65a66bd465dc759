// The Apple Event Manager's calls.
#include "AppleEvents.h"

#include "core/Toolbox.h"

using toolbox::Toolbox;

// The UPP is the procedure pointer itself: nothing is allocated, and null stays null.
AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            UInt32 handlerRefcon, Boolean) {
    auto& tb = Toolbox::get();
    const OSErr err = tb.appleEvents.install(eventClass, eventID, handler, handlerRefcon);
    // The one error install returns is for a null handler; a repeated class and ID replaces the
    // earlier handler and succeeds.
    if (err != noErr) tb.failStartup("cannot install an Apple-event handler");
    return err;
}

OSErr AEProcessAppleEvent(const EventRecord* event) {
    if (!event) return paramErr;
    return Toolbox::get().appleEvents.process(*event);
}
