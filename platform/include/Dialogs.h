// The Dialog Manager: alerts.
#pragma once

#include "Events.h"
#include "ToolboxTypes.h"

typedef SInt16 DialogItemIndex;
typedef struct OpaqueDialogPtr* DialogRef;
typedef Boolean (*ModalFilterProcPtr)(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
typedef ModalFilterProcPtr ModalFilterUPP;

// Shows alert `alertID` from the resources, modal, in front of every window, and returns the
// number of the item that dismissed it: Return and Enter choose the first button, Escape the
// second (or the first, when it is the only one), a click the button clicked. Timers go on
// firing meanwhile. A quit request ends it with 0 and stays queued for the program; an alert
// that is not in the resources is not shown: -1. No filter is consulted: alerts here take
// their keys and clicks as they are.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
