// Where the main screen lies among the X screen's monitors: RandR's primary monitor, else its
// first, else the whole X screen as it is now, when no monitor is active or the server has
// none to tell of.
#pragma once

#include <pixman.h>

#include "host/x11/X11Connection.h"

namespace toolbox {

// Asks the server (one round trip, heard through `quit`); `hasMonitors` says whether it speaks
// RandR 1.5.
pixman_box32_t mainMonitor(X11Connection& x, bool hasMonitors, QuitSignals& quit);

}  // namespace toolbox
