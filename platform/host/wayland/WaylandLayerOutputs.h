// The outputs a layer surface goes on. The Toolbox has one main screen, so one process draws
// one output: `--output NAME` picks it by its wl_output name, and without it one process
// watches the compositor's outputs and starts this executable with --output for each, as
// outputs come, and ends them all when it is asked to quit.
#pragma once

#include <optional>
#include <string>

#include "core/StartOptions.h"
#include "host/wayland/WaylandConnection.h"
#include "host/wayland/WaylandLayerSurface.h"

namespace toolbox {

// The layer and output `options` ask for on this compositor; nothing, with the reason, when it
// offers no layer shell or no output of that name.
std::optional<WaylandLayerPlace> layerPlace(const WaylandConnection& wayland, const StartOptions& options,
                                            std::string& cause);

// A process of `executable` with `options` and --output NAME for each output the compositor
// names, for as long as that output is there, until a quit signal, which ends them all: 0.
// A process that fails while its output is there ends the rest: 1, and why in `cause`; as
// does a compositor without the layer shell or whose outputs tell no names.
int runOnEveryWaylandOutput(const StartOptions& options, const std::string& executable, std::string& cause);

}  // namespace toolbox
