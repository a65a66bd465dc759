// The Dialog Manager: modal alerts, run on the one event loop so that timers go on firing
// behind them.
#pragma once

#include "Dialogs.h"
#include "events/EventLoop.h"
#include "resources/ResourceFile.h"
#include "text/Font.h"
#include "windows/Compositor.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class AlertBox;

class DialogManager {
public:
    DialogManager(Screen& screen, WindowManager& windows, Compositor& compositor, EventLoop& events);

    // Shows the alert in front of every window and returns the item that dismissed it:
    // Return or Enter give the default button, Escape the cancel button, a click the button
    // clicked. A quit request ends it with 0 and stays queued for the program; so does the
    // end of a scripted host's input. An alert of no size, or larger than the screen, is not
    // shown: -1. One the screen shrinks under, until it no longer fits, ends with the cancel
    // button.
    DialogItemIndex runAlert(const AlertResource& alert, const Font* font);
    // The screen changed under the alert shown, if any (after the windows followed it).
    void screenChanged();

private:
    DialogItemIndex runAlertBox(const AlertResource& alert, const Font* font);
    // 0 when the event chooses none.
    DialogItemIndex itemChosenBy(AlertBox& box, const EventRecord& event);
    // Follows the mouse from a press on the button until release; true if released on it.
    bool trackButton(AlertBox& box, DialogItemIndex item);

    Screen& screen_;
    WindowManager& windows_;
    Compositor& compositor_;
    EventLoop& events_;
    // The alert shown now.
    AlertBox* shown_ = nullptr;
};

}  // namespace toolbox
