// The processes that draw a layer on each output, one an output, as the outputs come and go:
// the executable with its option and --output=NAME, watched through the poller of the
// process that starts them. Nothing of it is a compositor's: it is given the outputs' names
// (so the unit tests build it alone), and is the Wayland module's only because nothing else
// starts output processes.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/Poller.h"

namespace toolbox {

// One output's process, and the descriptor that tells when it has ended. It goes only between
// the poller's waits: its watch is the poller's to run until then.
struct OutputProcess {
    OutputProcess() = default;
    OutputProcess(const OutputProcess&) = delete;
    OutputProcess& operator=(const OutputProcess&) = delete;
    ~OutputProcess();

    pid_t pid = -1;
    int pidfd = -1;
    Poller::Watch watch;
    std::optional<int> status;
    // Its output went, and it was told to quit: what it ends with is no failure, and an
    // output of that name that comes back gets a process of its own once this one has gone.
    bool leaving = false;
};

class OutputProcesses {
public:
    // Each process is `executable` `option` --output=NAME.
    OutputProcesses(Poller& poller, std::string executable, std::string option)
        : poller_(poller), executable_(std::move(executable)), option_(std::move(option)) {}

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
    std::string executable_;
    std::string option_;
    std::map<std::string, OutputProcess> running_;
    // Outputs whose process quit of itself (the compositor closed its surface): not started
    // again until the output goes and comes back.
    std::set<std::string> finished_;
};

}  // namespace toolbox
