#include "host/HostTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "core/SharedLibrary.h"
#include "host/wayland/WaylandModule.h"
#include "host/x11/X11Host.h"

namespace toolbox {

namespace {

struct HostEntry {
    std::string_view name;  // as BARSLIDE_BACKEND names it
    bool (*named)();        // whether the environment names a display of this kind
    std::unique_ptr<Host> (*open)(std::string& cause);
};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool displayNamed() { return !environment("DISPLAY").empty(); }

// WAYLAND_DISPLAY or WAYLAND_SOCKET is set, or $XDG_RUNTIME_DIR/wayland-0 exists.
bool compositorNamed() {
    if (!environment("WAYLAND_DISPLAY").empty() || !environment("WAYLAND_SOCKET").empty()) return true;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    struct stat socket;
    return !runtime.empty() && stat((runtime + "/wayland-0").c_str(), &socket) == 0;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Beside the executable in the build tree; installed, in the package's folder of the library
// folder next to the one the executable is in (bin/ or games/).
std::string waylandModulePath() {
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    const std::string_view exe(self.data(), length > 0 ? size_t(length) : 0);
    const std::string folder(exe.substr(0, exe.rfind('/') + 1));
    const std::string beside = folder + BARSLIDE_WAYLAND_MODULE;
    if (exists(beside)) return beside;
    return folder + "../" BARSLIDE_MODULE_DIR "/" BARSLIDE_WAYLAND_MODULE;
}

std::unique_ptr<Host> openWaylandHost(std::string& cause) {
    // The host made here runs the module's code for as long as it lives, which is longer than
    // this handle does.
    const auto module = SharedLibrary::open(waylandModulePath().c_str(), cause, SharedLibrary::Lifetime::process);
    if (!module) return nullptr;
    decltype(&toolbox_open_wayland_host) open = nullptr;
    if (!module->find(open, "toolbox_open_wayland_host", cause)) return nullptr;
    return open(cause);
}

// Tried in this order. The headless host is not here: only tests and benchmarks choose it, by
// hand.
constexpr std::array<HostEntry, 2> kHosts{HostEntry{"wayland", compositorNamed, openWaylandHost},
                                          HostEntry{"x11", displayNamed, X11Host::open}};

}  // namespace

std::unique_ptr<Host> openHost(std::string& cause) {
    const char* forced = std::getenv("BARSLIDE_BACKEND");
    // A screen saver hands over an X window, whatever else the session offers.
    if (!environment("BARSLIDE_WINDOW").empty()) {
        if (forced && *forced && std::string_view(forced) != "x11") {
            cause = std::string("a window handed over is an X window: BARSLIDE_BACKEND=") + forced + " cannot draw into it";
            return nullptr;
        }
        return X11Host::open(cause);
    }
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
