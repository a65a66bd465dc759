// The Apple Event Manager: handlers by class and ID, and the dispatch of a high-level event.
#pragma once

#include "Events.h"
#include "ToolboxTypes.h"

// Identifies an Apple event by a class and an ID, both four-character codes, and hands it to the
// handler installed for that pair. The handlerRefcon given at installation is what a handler
// receives as its last argument.
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef FourCharCode DescType;

struct AEDesc {
    DescType descriptorType;
    AEEventClass eventClass;
    AEEventID eventID;
};
typedef AEDesc AppleEvent;

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* theAppleEvent, AppleEvent* reply,
                                       UInt32 handlerRefcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;

enum : FourCharCode {
    kCoreEventClass = 0x61657674,     // 'aevt'
    kAEQuitApplication = 0x71756974,  // 'quit'
    // The same value as kCoreEventClass: only the field it is compared with tells a descriptor
    // type from an event class.
    typeAppleEvent = 0x61657674       // 'aevt'
};

enum {
    errAEEventNotHandled = -1708,
    errAEHandlerNotFound = -1717,
    errAENotAppleEvent = -1705
};

AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc);
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            UInt32 handlerRefcon, Boolean isSysHandler);
OSErr AEProcessAppleEvent(const EventRecord* event);
