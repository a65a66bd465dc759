// The Dialog Manager: alerts.
#pragma once

#include "Events.h"
#include "MacTypes.h"

typedef SInt16 DialogItemIndex;
typedef struct OpaqueDialogPtr* DialogRef;
typedef Boolean (*ModalFilterProcPtr)(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
typedef ModalFilterProcPtr ModalFilterUPP;

DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
