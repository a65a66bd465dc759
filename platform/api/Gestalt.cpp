// The Gestalt Manager: what this platform is and does.
#include "Gestalt.h"

#include "menus/MenuManager.h"
#include "state/Managers.h"

OSErr Gestalt(OSType selector, SInt32* response) {
    if (!response) return paramErr;
    switch (selector) {
    case gestaltMenuMgrAttr:
        *response = toolbox::menuManager().aquaLayout() ? gestaltMenuMgrAquaLayoutMask : 0;
        return noErr;
    default:
        return gestaltUndefSelectorErr;
    }
}
