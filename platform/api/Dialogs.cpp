// The Dialog Manager's calls.
#include "Dialogs.h"

#include "dialogs/DialogManager.h"
#include "resources/ResourceManager.h"
#include "state/Managers.h"

// Looks the alert up by ID and runs it in the system font; an unknown ID returns -1.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP) {
    const toolbox::AlertResource* alert = toolbox::resourceManager().alert(alertID);
    if (!alert) return -1;
    return toolbox::dialogManager().runAlert(*alert, toolbox::systemFont());
}
