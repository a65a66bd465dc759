#include "host/HostTable.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "host/wayland/WaylandHost.h"
#include "host/x11/X11Host.h"

namespace toolbox {

namespace {

struct HostEntry {
    std::string_view name;  // as BARSLIDE_BACKEND names it
    bool (*named)();        // whether the environment names a display of this kind
    std::unique_ptr<Host> (*open)(std::string& cause);
};

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Tried in this order. The headless host is not here: only tests and benchmarks choose it, by
// hand.
constexpr std::array<HostEntry, 2> kHosts{HostEntry{"wayland", WaylandConnection::named, WaylandHost::open},
                                          HostEntry{"x11", displayNamed, X11Host::open}};

}  // namespace

std::unique_ptr<Host> openHost(std::string& cause) {
    const char* forced = std::getenv("BARSLIDE_BACKEND");
    if (forced && *forced) {
        for (const auto& entry : kHosts)
            if (entry.name == forced) return entry.open(cause);
        cause = std::string("BARSLIDE_BACKEND=") + forced + " names no backend: wayland or x11";
        return nullptr;
    }
    // A display the environment names but that cannot be reached gives way to the next one;
    // when none can, each says why.
    std::string causes;
    for (const auto& entry : kHosts) {
        if (!entry.named()) continue;
        std::string why;
        if (auto host = entry.open(why)) return host;
        causes += (causes.empty() ? "" : "; ") + why;
    }
    cause = causes.empty() ? "no display: neither WAYLAND_DISPLAY nor DISPLAY is set" : causes;
    return nullptr;
}

}  // namespace toolbox
