// The one function the Wayland host's module offers: the host table looks it up by name when
// the environment names a compositor, and only then loads the module and libwayland-client.
#pragma once

#include <memory>
#include <string>

#include "host/Host.h"

// WaylandHost::open, under a name the loader can find.
extern "C" std::unique_ptr<toolbox::Host> toolbox_open_wayland_host(std::string& cause);
