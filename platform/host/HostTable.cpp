#include "host/HostTable.h"

#include <array>

#include "host/x11/X11Host.h"

namespace toolbox {

namespace {

using OpenHost = std::unique_ptr<Host> (*)(std::string& cause);

// The headless host is not here: only tests and benchmarks choose it, by hand.
constexpr std::array<OpenHost, 1> kHosts{X11Host::open};

}  // namespace

std::unique_ptr<Host> openHost(std::string& cause) {
    for (OpenHost open : kHosts)
        if (auto host = open(cause)) return host;
    return nullptr;
}

}  // namespace toolbox
