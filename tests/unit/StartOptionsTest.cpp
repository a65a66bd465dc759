// The command line and XSCREENSAVER_WINDOW read into the start options: which window, which
// layer, which output, or the refusal and its status; and that choosing them leaves the
// environment as it was, so that no child process of the program sees a variable it set.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/StartOptions.h"
#include "host/HostTable.h"

namespace toolbox {
namespace {

using Answer = CommandLine::Answer;

struct Case {
    std::vector<const char*> arguments;
    const char* screenSaverWindow;  // XSCREENSAVER_WINDOW, null: unset
    Answer answer;
    StartOptions options;
    int status;
    const char* named;  // what the refusal quotes
};

std::string describe(const Case& c) {
    std::string text = "arguments:";
    for (const char* a : c.arguments) text += std::string(" ") + a;
    return text + "; XSCREENSAVER_WINDOW=" + (c.screenSaverWindow ? c.screenSaverWindow : "(unset)");
}

StartOptions window(uint32_t id) { return {HandedWindow(id), ShellLayer::none, ""}; }
StartOptions layer(ShellLayer l, const char* output = "") { return {std::nullopt, l, output}; }

const Case kCases[] = {
    {{}, nullptr, Answer::run, {}, 0, nullptr},
    // An id given wins over the screen saver's variable, whichever way it is written.
    {{"-window-id", "0x1234"}, "0x99", Answer::run, window(0x1234), 0, nullptr},
    {{"--window-id=0x1234"}, "0x99", Answer::run, window(0x1234), 0, nullptr},
    {{"-root", "--window-id", "4660", "-root"}, "0x99", Answer::run, window(4660), 0, nullptr},
    // ... and then the variable is not even read: a bad one refuses nothing.
    {{"-window-id", "12"}, "foo", Answer::run, window(12), 0, nullptr},
    {{"-root"}, "0x99", Answer::run, window(0x99), 0, nullptr},
    {{}, "0x99", Answer::run, window(0x99), 0, nullptr},
    {{"--root"}, nullptr, Answer::run, {RootWindow{}, ShellLayer::none, ""}, 0, nullptr},
    {{"-root"}, "", Answer::run, {RootWindow{}, ShellLayer::none, ""}, 0, nullptr},
    {{}, "foo", Answer::refuse, {}, 1, "foo"},
    {{"-window-id=0"}, nullptr, Answer::refuse, {}, 2, "0"},
    {{"--window-id="}, nullptr, Answer::refuse, {}, 2, ""},
    {{"--window-id", "0x20000000"}, nullptr, Answer::refuse, {}, 2, "0x20000000"},
    {{"--window-id"}, nullptr, Answer::refuse, {}, 2, "--window-id"},
    // The layers take no window, and the screen saver's variable does not turn them into one.
    {{"--overlay"}, "0x99", Answer::run, layer(ShellLayer::overlay), 0, nullptr},
    {{"--background", "--output", "HDMI-A-1"}, nullptr, Answer::run, layer(ShellLayer::background, "HDMI-A-1"), 0,
     nullptr},
    {{"--output=DP-1", "--overlay", "--overlay"}, nullptr, Answer::run, layer(ShellLayer::overlay, "DP-1"), 0, nullptr},
    {{"--overlay", "--output=a=b"}, nullptr, Answer::run, layer(ShellLayer::overlay, "a=b"), 0, nullptr},
    {{"--overlay", "--background"}, nullptr, Answer::refuse, {}, 2, "--background"},
    {{"--overlay", "-root"}, nullptr, Answer::refuse, {}, 2, "-root"},
    {{"--background", "--window-id=7"}, nullptr, Answer::refuse, {}, 2, "-window-id"},
    {{"--output", "DP-1"}, nullptr, Answer::refuse, {}, 2, "--output"},
    {{"--overlay", "--output"}, nullptr, Answer::refuse, {}, 2, "--output"},
    {{"--overlay", "--output="}, nullptr, Answer::refuse, {}, 2, ""},
    {{"--overlay=yes"}, nullptr, Answer::refuse, {}, 2, "--overlay=yes"},
    {{"--root=1"}, nullptr, Answer::refuse, {}, 2, "--root=1"},
    {{"-root", "extra"}, nullptr, Answer::refuse, {}, 2, "extra"},
    {{"--help"}, nullptr, Answer::help, {}, 0, nullptr},
    {{"-h"}, "foo", Answer::help, {}, 0, nullptr},
    {{"--version"}, nullptr, Answer::version, {}, 0, nullptr},
    {{"--help", "--version"}, nullptr, Answer::refuse, {}, 2, "--version"},
    {{"--overlay", "--help"}, nullptr, Answer::refuse, {}, 2, "--help"},
};

TEST(StartOptionsTest, ReadsTheCommandLineAndTheScreenSaversWindow) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(describe(c));
        const CommandLine line = readCommandLine(c.arguments, c.screenSaverWindow);
        EXPECT_EQ(line.answer, c.answer);
        EXPECT_EQ(line.status, c.status);
        if (c.answer == Answer::run) {
            EXPECT_TRUE(line.options == c.options);
        }
        if (c.named) {
            EXPECT_NE(line.refusal.find("'" + std::string(c.named) + "'"), std::string::npos) << line.refusal;
        } else {
            EXPECT_EQ(line.refusal, "");
        }
    }
}

std::vector<std::string> programVariables(char** environment) {
    std::vector<std::string> found;
    for (char** v = environment; *v; ++v)
        if (std::string(*v).starts_with("BARSLIDE_")) found.push_back(*v);
    return found;
}

// What a child process started now would see: `env`'s own listing.
std::vector<std::string> childsProgramVariables() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {"(no pipe)"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char env[] = "env";
    char* argv[] = {env, nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, "env", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string listing;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) listing.append(buffer, size_t(n));
    close(pipeFds[0]);
    if (error != 0 || waitpid(pid, nullptr, 0) != pid) return {"(env did not run)"};
    std::vector<std::string> found;
    for (size_t start = 0, end; start < listing.size(); start = end + 1) {
        end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        if (listing.compare(start, 9, "BARSLIDE_") == 0) found.push_back(listing.substr(start, end - start));
    }
    return found;
}

// Every row of the table read, and each chosen window and layer taken to the host table, which
// finds no display here: the environment is as before, in this process and in a child's.
TEST(StartOptionsTest, SetsNoVariableAChildWouldSee) {
    for (const char* name : {"BARSLIDE_WINDOW", "BARSLIDE_BACKEND", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        unsetenv(name);
    setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    ASSERT_EQ(programVariables(environ), std::vector<std::string>{});
    for (const Case& c : kCases) {
        SCOPED_TRACE(describe(c));
        if (c.screenSaverWindow)
            setenv("XSCREENSAVER_WINDOW", c.screenSaverWindow, 1);
        else
            unsetenv("XSCREENSAVER_WINDOW");
        const CommandLine line = readCommandLine(c.arguments, std::getenv("XSCREENSAVER_WINDOW"));
        if (line.answer == Answer::run) {
            std::string cause;
            EXPECT_EQ(openHost(line.options, cause), nullptr);
            EXPECT_NE(cause, "");
        }
        EXPECT_EQ(programVariables(environ), std::vector<std::string>{});
    }
    EXPECT_EQ(childsProgramVariables(), std::vector<std::string>{});
}

}  // namespace
}  // namespace toolbox
