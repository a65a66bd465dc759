// The hosts the Toolbox can run on, tried in order, as SDL tries its video drivers.
#pragma once

#include <memory>
#include <string>

#include "host/Host.h"

namespace toolbox {

// BARSLIDE_BACKEND=wayland or x11 chooses the host; otherwise the first whose display the
// environment names (WAYLAND_DISPLAY, DISPLAY) and that reaches it. Null with the reason when
// none does. A window handed over (BARSLIDE_WINDOW, which the process's start sets from its
// arguments) is drawn into by the X11 host alone.
std::unique_ptr<Host> openHost(std::string& cause);

}  // namespace toolbox
