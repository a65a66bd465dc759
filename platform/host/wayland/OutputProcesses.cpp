#include "host/wayland/OutputProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace toolbox {

namespace {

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

}  // namespace

OutputProcess::~OutputProcess() {
    watch = {};
    if (pidfd >= 0) close(pidfd);
}

bool OutputProcesses::start(const std::string& name, std::string& cause) {
    const std::string output = "--output=" + name;
    std::vector<char*> argv{const_cast<char*>(executable_.c_str()), const_cast<char*>(option_.c_str()),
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

void OutputProcesses::ended(OutputProcess& process) {
    int status = 0;
    if (process.status || waitpid(process.pid, &status, WNOHANG) != process.pid) return;
    process.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool OutputProcesses::follow(const std::vector<std::string>& names, std::string& cause) {
    const auto named = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    for (auto it = running_.begin(); it != running_.end();) {
        OutputProcess& process = it->second;
        if (!process.leaving && !named(it->first)) {
            // Its surface is closed with the output; a process that has not noticed yet is told.
            process.leaving = true;
            if (!process.status) kill(process.pid, SIGTERM);
        }
        // One that ended of itself while its output is there is done with that output; one
        // whose output went is no longer that output's, even should the output be back.
        const bool quit = process.status == 0 && !process.leaving;
        if (quit) finished_.insert(it->first);
        it = quit || (process.status && process.leaving) ? running_.erase(it) : std::next(it);
    }
    std::erase_if(finished_, [&](const std::string& name) { return !named(name); });
    for (const auto& name : names)
        if (!running_.contains(name) && !finished_.contains(name) && !start(name, cause)) return false;
    return true;
}

bool OutputProcesses::failed(std::string& cause) const {
    for (const auto& [name, process] : running_)
        if (process.status && *process.status != 0) {
            cause = "the process drawing output " + name + " ended with status " + std::to_string(*process.status);
            return true;
        }
    return false;
}

void OutputProcesses::end() {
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


}  // namespace toolbox
