#include "host/HostTable.h"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/ErrorLine.h"
#include "core/SharedLibrary.h"
#include "host/wayland/WaylandModule.h"
#include "host/x11/X11Host.h"

namespace toolbox {

namespace {

struct HostEntry {
    std::string_view name;  // as BARSLIDE_BACKEND names it
    bool (*named)();        // whether the environment names a display of this kind
    std::unique_ptr<Host> (*open)(const StartOptions& options, std::string& cause);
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

// The executable's own absolute path: the kernel's link to it, else the name it was started by
// (AT_EXECFN, which the kernel keeps) when that is absolute, its links resolved. Never a name
// read against the working directory: with /proc unmounted and a relative name, nothing, and
// the reason in `cause`.
std::optional<std::string> executablePath(std::string& cause) {
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length > 0 && size_t(length) < self.size() && self[0] == '/') return std::string(self.data(), size_t(length));
    const int unreadable = errno;
    const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    const std::string name = started ? started : "";
    const std::string lacking = "cannot find the Wayland module: /proc/self/exe cannot be read (" +
                                std::string(std::strerror(unreadable)) + ")";
    if (name.empty() || name[0] != '/') {
        cause = lacking + " and the program was started by the relative name '" + name + "'";
        return std::nullopt;
    }
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(name.c_str(), nullptr), &std::free);
    if (!real) {
        cause = lacking + " and " + name + " cannot be resolved: " + std::strerror(errno);
        return std::nullopt;
    }
    return std::string(real.get());
}

// Beside the executable in the build tree; installed, in the package's folder of the library
// folder next to the one the executable is in (bin/ or games/).
std::optional<std::string> waylandModulePath(std::string& cause) {
    const auto exe = executablePath(cause);
    if (!exe) return std::nullopt;
    const std::string folder(exe->substr(0, exe->rfind('/') + 1));
    const std::string beside = folder + BARSLIDE_WAYLAND_MODULE;
    if (exists(beside)) return beside;
    return folder + "../" BARSLIDE_MODULE_DIR "/" BARSLIDE_WAYLAND_MODULE;
}

// The module's function NAME, found in the module loaded for the rest of the process: what it
// makes runs the module's code for as long as it lives, which is longer than this handle does.
template <typename Function>
Function* waylandModuleFunction(const char* name, std::string& cause) {
    const auto path = waylandModulePath(cause);
    if (!path) return nullptr;
    const auto module = SharedLibrary::open(path->c_str(), cause, SharedLibrary::Lifetime::process);
    Function* function = nullptr;
    if (!module || !module->find(function, name, cause)) return nullptr;
    return function;
}

std::unique_ptr<Host> openWaylandHost(const StartOptions& options, std::string& cause) {
    auto* open = waylandModuleFunction<decltype(toolbox_open_wayland_host)>("toolbox_open_wayland_host", cause);
    return open ? open(options, cause) : nullptr;
}

std::unique_ptr<Host> openX11Host(const StartOptions& options, std::string& cause) {
    return X11Host::open(options.window, cause);
}

// Tried in this order. The headless host is not here: only tests and benchmarks choose it, by
// hand.
constexpr std::array<HostEntry, 2> kHosts{HostEntry{"wayland", compositorNamed, openWaylandHost},
                                          HostEntry{"x11", displayNamed, openX11Host}};

// The layer shell is a Wayland compositor's; an X server has nothing like it.
bool layerShellNamed(const StartOptions& options, std::string& cause) {
    const char* forced = std::getenv("BARSLIDE_BACKEND");
    const std::string option(layerOption(options.layer));
    const std::string elsewhere = " (on X11, a screen saver starts barslide with -root)";
    if (forced && *forced && std::string_view(forced) != "wayland") {
        cause = option + " draws on a Wayland compositor's layer shell: BARSLIDE_BACKEND=" + forced +
                " has none" + elsewhere;
        return false;
    }
    if (!compositorNamed()) {
        cause = option + " draws on a Wayland compositor's layer shell, and the environment names no" +
                " compositor (WAYLAND_DISPLAY)" + elsewhere;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Host> openHost(const StartOptions& options, std::string& cause) {
    const char* forced = std::getenv("BARSLIDE_BACKEND");
    // A screen saver hands over an X window, whatever else the session offers.
    if (options.window) {
        if (forced && *forced && std::string_view(forced) != "x11") {
            cause = std::string("a window handed over is an X window: BARSLIDE_BACKEND=") + forced + " cannot draw into it";
            return nullptr;
        }
        return X11Host::open(options.window, cause);
    }
    if (options.layer != ShellLayer::none) return layerShellNamed(options, cause) ? openWaylandHost(options, cause) : nullptr;
    if (forced && *forced) {
        for (const auto& entry : kHosts)
            if (entry.name == forced) return entry.open(options, cause);
        cause = std::string("BARSLIDE_BACKEND=") + forced + " names no backend: wayland or x11";
        return nullptr;
    }
    // A display the environment names but that cannot be reached gives way to the next one;
    // when none can, each says why.
    std::string causes;
    for (const auto& entry : kHosts) {
        if (!entry.named()) continue;
        std::string why;
        if (auto host = entry.open(options, why)) return host;
        causes += (causes.empty() ? "" : "; ") + why;
    }
    cause = causes.empty() ? "no display: neither WAYLAND_DISPLAY nor DISPLAY is set" : causes;
    return nullptr;
}

int runOnEveryOutput(const StartOptions& options) {
    std::string cause;
    const auto executable = layerShellNamed(options, cause) ? executablePath(cause) : std::nullopt;
    auto* run = executable ? waylandModuleFunction<decltype(toolbox_run_on_every_wayland_output)>(
                                 "toolbox_run_on_every_wayland_output", cause)
                           : nullptr;
    const int status = run ? run(options, *executable, cause) : EXIT_FAILURE;
    if (status != EXIT_SUCCESS && !cause.empty()) sayLine(cause);
    return status;
}

}  // namespace toolbox
