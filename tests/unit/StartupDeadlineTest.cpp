// The deadline that bounds start-up: it ends the process with its line once it passes, stays
// silent once disarmed, and lets a quit signal that comes meanwhile end the process with 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/QuitSignals.h"
#include "host/StartupDeadline.h"

namespace toolbox {
namespace {

using namespace std::chrono_literals;

TEST(StartupDeadline, EndsTheProcessWithItsLineOnTheStderrItBeganWith) {
    EXPECT_EXIT(
        {
            const StartupDeadline deadline(50ms, "the X server at DISPLAY=:7 said nothing for 5 s");
            // As while xcb connects: stderr caught in a pipe for the server's refusal.
            int ends[2];
            if (pipe(ends) != 0 || dup2(ends[1], STDERR_FILENO) < 0) std::_Exit(3);
            std::this_thread::sleep_for(10s);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(1), ": the X server at DISPLAY=:7 said nothing for 5 s\n$");
}

// Start-up with a deadline of 100 ms, listening to a server that answers every 30 ms, as
// over a slow link, for `talks`; the socket read as xcb reads it (a poll, then a read of what
// came). Ends with `status` at `endsAt`, unless the deadline ends it first.
[[noreturn]] void startUpHearing(std::chrono::milliseconds talks, std::chrono::milliseconds endsAt, int status) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::_Exit(3);
    StartupDeadline deadline(100ms, "the X server at DISPLAY=:7 said nothing for 5 s");
    deadline.listen(ends[1]);
    std::thread([endsAt, status] {
        std::this_thread::sleep_for(endsAt);
        std::_Exit(status);
    }).detach();
    std::thread([server = ends[0], talks] {
        const auto until = std::chrono::steady_clock::now() + talks;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(30ms);
            (void)!write(server, "x", 1);
        }
    }).detach();
    char byte;
    for (;;) {
        pollfd readable{ends[1], POLLIN, 0};
        if (poll(&readable, 1, -1) > 0) (void)!read(ends[1], &byte, 1);
    }
}

TEST(StartupDeadline, MeasuresSilenceNotStartUpsLength) {
    // Still talking four times the deadline on: waited for all along.
    EXPECT_EXIT(startUpHearing(10s, 400ms, 0), ::testing::ExitedWithCode(0), "^$");
    // Silent after 400 ms of talk: the line, once the silence has lasted (well before 2 s).
    EXPECT_EXIT(startUpHearing(400ms, 2s, 2), ::testing::ExitedWithCode(1), "said nothing for 5 s\n$");
}

TEST(StartupDeadline, DisarmedSaysNothing) {
    EXPECT_EXIT(
        {
            { const StartupDeadline deadline(50ms, "too late"); }
            std::this_thread::sleep_for(300ms);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(StartupDeadline, AQuitSignalMeanwhileEndsStartUpWithZero) {
    EXPECT_EXIT(
        {
            const QuitSignals signals;
            const StartupDeadline deadline(10s, "too late");
            kill(getpid(), SIGTERM);
            std::this_thread::sleep_for(5s);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace toolbox
