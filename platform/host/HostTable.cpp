#include "host/HostTable.h"

#include <array>

#include "host/SdlHost.h"

namespace toolbox {

namespace {

struct HostEntry {
    const char* name;
    std::unique_ptr<Host> (*open)(std::string& cause);
};

// The headless host is not here: only tests and benchmarks choose it, by hand.
constexpr std::array kHosts{HostEntry{"sdl", SdlHost::open}};

}  // namespace

std::unique_ptr<Host> openHost(std::string& cause) {
    for (const auto& entry : kHosts)
        if (auto host = entry.open(cause)) return host;
    return nullptr;
}

}  // namespace toolbox
