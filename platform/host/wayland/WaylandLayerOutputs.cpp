#include "host/wayland/WaylandLayerOutputs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/ErrorLine.h"
#include "host/wayland/WaylandModule.h"

namespace toolbox {

namespace {

bool offersLayerShell(const WaylandConnection& wayland, ShellLayer layer, std::string& cause) {
    if (wayland.layerShell()) return true;
    cause = "the Wayland compositor at " + wayland.where() + " offers no layer shell (zwlr_layer_shell_v1), which " +
            std::string(layerOption(layer)) + " draws on";
    return false;
}

// One output's process, and the descriptor that tells when it has ended. It goes only between
// the poller's waits: its watch is the poller's to run until then.
struct OutputProcess {
    OutputProcess() = default;
    OutputProcess(const OutputProcess&) = delete;
    OutputProcess& operator=(const OutputProcess&) = delete;
    ~OutputProcess() {
        watch = {};
        if (pidfd >= 0) close(pidfd);
    }

    pid_t pid = -1;
    int pidfd = -1;
    Poller::Watch watch;
    std::optional<int> status;
};

class LayerProcesses {
public:
    LayerProcesses(Poller& poller, const StartOptions& options, const std::string& executable)
        : poller_(poller), options_(options), executable_(executable) {}

    // One process for each output named, none for an output gone.
    bool follow(const std::vector<std::string>& names, std::string& cause);
    // The first process that failed while its output is there, as `cause`.
    bool failed(std::string& cause) const;
    // Asks each to quit and waits a while for them; then they are made to.
    void end();

private:
    bool start(const std::string& name, std::string& cause);
    void ended(OutputProcess& process);

    Poller& poller_;
    StartOptions options_;
    std::string executable_;
    std::map<std::string, OutputProcess> running_;
    // Outputs whose process quit of itself (the compositor closed its surface): not started
    // again until the output goes and comes back.
    std::set<std::string> finished_;
};

// Starts an output's process, `argv[0]`. It goes when this process does, however that ends
// (SIGKILL too): an overlay left over every output, with no process of ours to end it, would
// hide the session from its user. One whose parent went before it could ask for that ends at
// once. Returns its pid, or minus the reason it could not start.
pid_t spawn(char* const argv[]) {
    const pid_t parent = getpid();
    // The exec's failure, told through a pipe that the exec itself closes.
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) return -errno;
    const pid_t pid = fork();
    if (pid == 0) {
        // This process holds the quit signals for its poller; the child is to get them as any
        // would.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction usual{};
        usual.sa_handler = SIG_DFL;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &usual, nullptr);
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) == 0) {
            if (getppid() != parent) _exit(EXIT_SUCCESS);
            execve(argv[0], argv, environ);
        }
        const int error = errno;
        (void)!write(told[1], &error, sizeof error);
        _exit(127);
    }
    if (pid < 0) {
        const int error = errno;
        close(told[0]);
        close(told[1]);
        return -error;
    }
    close(told[1]);
    int error = 0;
    ssize_t got;
    while ((got = read(told[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(told[0]);
    // Nothing to read: the exec closed the pipe, and the program runs.
    if (got != ssize_t(sizeof error)) return pid;
    waitpid(pid, nullptr, 0);
    return -error;
}

bool LayerProcesses::start(const std::string& name, std::string& cause) {
    const std::string output = "--output=" + name;
    const std::string layer(layerOption(options_.layer));
    std::vector<char*> argv{const_cast<char*>(executable_.c_str()), const_cast<char*>(layer.c_str()),
                            const_cast<char*>(output.c_str()), nullptr};
    const pid_t pid = spawn(argv.data());
    if (pid < 0) {
        cause = "cannot start " + executable_ + " for output " + name + ": " + std::strerror(-pid);
        return false;
    }
    OutputProcess& process = running_[name];
    process.pid = pid;
    // glibc 2.36's declaration of pidfd_open lacks C linkage for C++: the system call itself.
    process.pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (process.pidfd < 0) {
        cause = "cannot watch the process for output " + name + ": " + std::strerror(errno);
        return false;
    }
    // Once it has ended, its descriptor stays readable: it sits the polls out from then on.
    process.watch = poller_.watch({[&process] { return pollfd{process.status ? -1 : process.pidfd, POLLIN, 0}; },
                                   [this, &process](short revents) {
                                       if (revents) ended(process);
                                   }});
    return true;
}

void LayerProcesses::ended(OutputProcess& process) {
    int status = 0;
    if (process.status || waitpid(process.pid, &status, WNOHANG) != process.pid) return;
    process.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool LayerProcesses::follow(const std::vector<std::string>& names, std::string& cause) {
    for (auto it = running_.begin(); it != running_.end();) {
        const bool there = std::find(names.begin(), names.end(), it->first) != names.end();
        if (!there) {
            // Its surface is closed with the output; a process that has not noticed yet is told.
            if (!it->second.status) kill(it->second.pid, SIGTERM);
            finished_.erase(it->first);
            if (it->second.status) {
                it = running_.erase(it);
                continue;
            }
        } else if (it->second.status == 0) {
            finished_.insert(it->first);
            it = running_.erase(it);
            continue;
        }
        ++it;
    }
    for (auto it = finished_.begin(); it != finished_.end();)
        it = std::find(names.begin(), names.end(), *it) == names.end() ? finished_.erase(it) : std::next(it);
    for (const auto& name : names)
        if (!running_.contains(name) && !finished_.contains(name) && !start(name, cause)) return false;
    return true;
}

bool LayerProcesses::failed(std::string& cause) const {
    for (const auto& [name, process] : running_)
        if (process.status && *process.status != 0) {
            cause = "the process drawing output " + name + " ended with status " + std::to_string(*process.status);
            return true;
        }
    return false;
}

void LayerProcesses::end() {
    for (auto& [name, process] : running_)
        if (!process.status) kill(process.pid, SIGTERM);
    const auto allEnded = [this] {
        return std::all_of(running_.begin(), running_.end(), [](const auto& entry) { return entry.second.status.has_value(); });
    };
    constexpr auto kPatience = std::chrono::seconds(5);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!allEnded() && std::chrono::steady_clock::now() < deadline) poller_.poll(deadline);
    for (auto& [name, process] : running_)
        if (!process.status) {
            kill(process.pid, SIGKILL);
            waitpid(process.pid, nullptr, 0);
        }
}

}  // namespace

std::optional<WaylandLayerPlace> layerPlace(const WaylandConnection& wayland, const StartOptions& options,
                                            std::string& cause) {
    if (!offersLayerShell(wayland, options.layer, cause)) return std::nullopt;
    if (options.output.empty()) return WaylandLayerPlace{options.layer, nullptr};
    if (wl_output* output = wayland.outputs().named(options.output)) return WaylandLayerPlace{options.layer, output};
    const auto names = wayland.outputs().names();
    std::string told;
    for (const auto& name : names) told += (told.empty() ? "" : ", ") + name;
    cause = "the Wayland compositor at " + wayland.where() + " has no output named '" + options.output + "' (" +
            (names.empty() ? std::string("its outputs tell no names") : "it has " + told) + ")";
    return std::nullopt;
}

int runOnEveryWaylandOutput(const StartOptions& options, const std::string& executable, std::string& cause) {
    Poller poller;
    const auto wayland = WaylandConnection::open(poller, cause);
    if (!wayland || !offersLayerShell(*wayland, options.layer, cause)) return EXIT_FAILURE;
    if (wayland->outputs().names().empty()) {
        cause = "the Wayland compositor at " + wayland->where() +
                " tells no output's name (wl_output version 4), which each output's process is started with";
        return EXIT_FAILURE;
    }
    LayerProcesses processes(poller, options, executable);
    for (;;) {
        if (!processes.follow(wayland->outputs().names(), cause) || processes.failed(cause)) {
            processes.end();
            return EXIT_FAILURE;
        }
        if (poller.takeQuit()) {
            processes.end();
            return EXIT_SUCCESS;
        }
        wayland->wait(std::nullopt);
    }
}

}  // namespace toolbox

extern "C" __attribute__((visibility("default"))) int toolbox_run_on_every_wayland_output(
    const toolbox::StartOptions& options, const std::string& executable, std::string& cause) {
    return toolbox::runOnEveryWaylandOutput(options, executable, cause);
}
