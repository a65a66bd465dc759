// The deadline that bounds start-up: it ends the process with its line once it passes, stays
// silent once disarmed, and lets a quit signal that comes meanwhile end the process with 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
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
            const StartupDeadline deadline(50ms, "the X server at DISPLAY=:7 did not answer within 5 s");
            // As while xcb connects: stderr caught in a pipe for the server's refusal.
            int ends[2];
            if (pipe(ends) != 0 || dup2(ends[1], STDERR_FILENO) < 0) std::_Exit(3);
            std::this_thread::sleep_for(10s);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(1), ": the X server at DISPLAY=:7 did not answer within 5 s\n$");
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
