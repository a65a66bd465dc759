// The hosts the Toolbox can run on, tried in order, as SDL tries its video drivers.
#pragma once

#include <memory>
#include <string>

#include "core/StartOptions.h"
#include "host/Host.h"

namespace toolbox {

// BARSLIDE_BACKEND=wayland or x11 chooses the host; otherwise the first whose display the
// environment names (WAYLAND_DISPLAY, DISPLAY) and that reaches it. Null with the reason when
// none does. A window handed over is drawn into by the X11 host alone, a layer surface made by
// the Wayland host alone.
std::unique_ptr<Host> openHost(const StartOptions& options, std::string& cause);

// A layer surface on every output of the Wayland compositor, each drawn by a process of its own
// (this executable with --output NAME), started as outputs come and ended with the quit
// signals; returns the exit status once they are all gone, having said why in one line when
// it is not 0.
int runOnEveryOutput(const StartOptions& options);

}  // namespace toolbox
