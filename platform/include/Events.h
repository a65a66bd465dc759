// The Event Manager: the event record, the queue and the wait.
#pragma once

#include "ToolboxTypes.h"
#include "QuickDraw.h"

// Describes one input or window event as a record, with masks for choosing kinds of event and for
// taking its message and modifiers apart. WaitNextEvent fills the record.
typedef UInt16 EventKind;
typedef UInt16 EventMask;
typedef UInt16 EventModifiers;

struct EventRecord {
    EventKind what;
    UInt32 message;
    UInt32 when;
    Point where;
    EventModifiers modifiers;
};

enum {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23
};

enum {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    // Bit 10, not 1 << kHighLevelEvent: bit 23 would not fit the 16 bits of EventMask.
    highLevelEventMask = 0x0400,
    osMask = 1 << osEvt,
    everyEvent = 0xFFFF
};

// For key events, a message of 0x0C71 holds character 0x71 in the low byte and key code 0x0C in
// the next.
enum {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00
};

enum {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000
};

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRgn);
UInt32 TickCount();
