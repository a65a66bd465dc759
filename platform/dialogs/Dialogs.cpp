// The Dialog Manager's calls.
#include "Dialogs.h"

#include "core/Toolbox.h"

using toolbox::Toolbox;

DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP) {
    auto& tb = Toolbox::get();
    const toolbox::AlertResource* alert = tb.resources.alert(alertID);
    // A missing resource gives the same -1 that runAlert returns for an alert it does not show.
    if (!alert) return -1;
    return tb.dialogs.runAlert(*alert, tb.systemFont());
}
