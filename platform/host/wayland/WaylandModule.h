// The functions the Wayland host's module offers: the host table looks them up by name when
// the environment names a compositor, and only then loads the module and libwayland-client.
#pragma once

#include <memory>
#include <string>

#include "core/StartOptions.h"
#include "host/Host.h"

// WaylandHost::open, under a name the loader can find.
extern "C" std::unique_ptr<toolbox::Host> toolbox_open_wayland_host(const toolbox::StartOptions& options,
                                                                     std::string& cause);
// runOnEveryWaylandOutput (host/wayland/WaylandLayerOutputs.h), likewise.
extern "C" int toolbox_run_on_every_wayland_output(const toolbox::StartOptions& options, const std::string& executable,
                                                   std::string& cause);
