/*
 * Forwards a C-linkage, default-visibility entry point to WaylandHost::open, null result included.
 */
#include "host/wayland/WaylandModule.h"

#include "host/wayland/WaylandHost.h"

extern "C" __attribute__((visibility("default"))) std::unique_ptr<toolbox::Host> toolbox_open_wayland_host(
    std::string& cause) {
    return toolbox::WaylandHost::open(cause);
}
