// The processes that draw a layer on each output, followed as the outputs come and go, with a
// shell script for the program: it notes each start in a log and, told to quit, takes a while
// to end, as a program tearing its surface down does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/wayland/OutputProcesses.h"

namespace toolbox {
namespace {

using namespace std::chrono_literals;

class OutputProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/output-processes-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        program_ = folder_ / "program";
        log_ = folder_ / "started";
        std::ofstream(program_) << "#!/bin/sh\n"
                                   "trap 'sleep 0.3; exit 0' TERM\n"
                                   "echo \"$2\" >>'" << log_.string() << "'\n"
                                   "while :; do sleep 0.02; done\n";
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The outputs each start was for, in order.
    std::vector<std::string> started() const {
        std::vector<std::string> lines;
        std::ifstream log(log_);
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }
    // Polls and follows `names` until `count` starts are logged, 5 s at most.
    void awaitStarts(OutputProcesses& processes, Poller& poller, const std::vector<std::string>& names,
                     size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        std::string cause;
        while (started().size() < count && std::chrono::steady_clock::now() < deadline) {
            poller.poll(std::chrono::steady_clock::now() + 20ms);
            ASSERT_TRUE(processes.follow(names, cause)) << cause;
        }
    }

    std::filesystem::path folder_, program_, log_;
};

TEST_F(OutputProcessesTest, AnOutputBackBeforeItsProcessEndedGetsAProcessAgain) {
    Poller poller;
    OutputProcesses processes(poller, program_.string(), "--overlay");
    std::string cause;
    ASSERT_TRUE(processes.follow({"A"}, cause)) << cause;
    awaitStarts(processes, poller, {"A"}, 1);
    ASSERT_EQ(started(), std::vector<std::string>{"--output=A"});
    // The output goes, and comes back while its process is still ending.
    ASSERT_TRUE(processes.follow({}, cause)) << cause;
    ASSERT_TRUE(processes.follow({"A"}, cause)) << cause;
    awaitStarts(processes, poller, {"A"}, 2);
    EXPECT_EQ(started(), (std::vector<std::string>{"--output=A", "--output=A"}));
    EXPECT_FALSE(processes.failed(cause)) << cause;
    processes.end();
}

}  // namespace
}  // namespace toolbox
