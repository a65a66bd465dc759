// A longer run of the random screen-change script of tests/unit/ScreenChangeTest.cpp: many
// seeds, longer scripts, each seed in a child process of its own (the program keeps its state
// in statics). The headless host's buffers end at a page that faults, so a drawing outside a
// buffer ends its child with SIGSEGV in any build. Reports, per seed and in all, what was
// played and how long it took; the status is 1 when any seed failed.
//   screen_changes [--seeds=N] [--first=SEED] [--events=M]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ScreenChanges.h"

namespace {

long option(int argc, char* argv[], std::string_view name, long fallback) {
    for (int k = 1; k < argc; ++k)
        if (std::string_view(argv[k]).starts_with(name)) return std::strtol(argv[k] + name.size(), nullptr, 10);
    return fallback;
}

// In the child: 0 when the screen ends as the port is, 2 when it does not.
int playOne(uint32_t seed, int events) {
    auto made = std::make_unique<toolbox::HeadlessHost>(640, 480);
    toolbox::HeadlessHost& host = *made;
    host.setRecording(false);
    toolbox::Toolbox::start(std::move(made));
    const auto figures = screen_changes::play(host, seed, events);
    const long differ = screen_changes::settleAndCompare(host, 500, 300);
    std::printf("seed %u: %d screen changes, %d About, %d exposures, %d documents, %zu presents; %ld pixels differ\n",
                seed, figures.screenChanges, figures.alerts, figures.exposures, figures.documents, figures.presents,
                differ);
    std::fflush(stdout);
    return differ == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const long seeds = option(argc, argv, "--seeds=", 10);
    const long first = option(argc, argv, "--first=", 1);
    const int events = int(option(argc, argv, "--events=", 400));
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long seed = first; seed < first + seeds; ++seed) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) std::_Exit(playOne(uint32_t(seed), events));
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        ++failed;
        if (WIFSIGNALED(status))
            std::printf("seed %ld: FAILED, signal %d (%s)\n", seed, WTERMSIG(status), strsignal(WTERMSIG(status)));
        else
            std::printf("seed %ld: FAILED, status %d\n", seed, WEXITSTATUS(status));
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld seeds of %d inputs each, %d failed, in %.1f s\n", seeds, events, failed, s);
    return failed ? 1 : 0;
}
