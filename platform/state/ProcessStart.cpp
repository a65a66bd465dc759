// The process's real main, as SDL_main is the real main of an SDL program: the program's main
// (ProgramMain) ignores its arguments, as a classic Toolbox program does, so the command line is
// answered here, before the display is touched, and what it chose is handed to the Toolbox as
// it starts. Linked into the barslide executable only.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "ProgramInfo.h"
#include "core/StartOptions.h"
#include "host/HostTable.h"
#include "state/ProcessStart.h"
#include "state/Toolbox.h"

namespace {

// A display connection opened while fd 2 is closed would get fd 2, and every message written
// to stderr would then go to the display server as a request.
void openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, which is this one: the lower ones are open by now.
        if (open("/dev/null", O_RDWR) != fd) std::_Exit(EXIT_FAILURE);
    }
}

// Prints TEXT on stdout and ends the process: 0 when it was written, 1 when it could not be.
[[noreturn]] void answer(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write to stdout\n", program::kName);
        std::exit(EXIT_FAILURE);
    }
    std::exit(EXIT_SUCCESS);
}

// Returns only when the program is to run, with what the command line chose.
toolbox::StartOptions answerCommandLine(int argc, char* argv[]) {
    using toolbox::CommandLine;
    const CommandLine line = toolbox::readCommandLine(std::span<const char* const>(argv + 1, size_t(argc - 1)),
                                                      std::getenv("XSCREENSAVER_WINDOW"));
    switch (line.answer) {
    case CommandLine::Answer::run:
        return line.options;
    case CommandLine::Answer::help:
        answer(program::kUsage);
    case CommandLine::Answer::version:
        answer(program::kVersionLine);
    case CommandLine::Answer::refuse:
        break;
    }
    if (line.status == 2)
        std::fprintf(stderr, "%s: %s (see %s --help)\n", program::kName, line.refusal.c_str(), program::kName);
    else
        std::fprintf(stderr, "%s: %s\n", program::kName, line.refusal.c_str());
    std::exit(line.status);
}

}  // namespace

int main(int argc, char* argv[]) {
    openClosedStandardDescriptors();
    const toolbox::StartOptions options = answerCommandLine(argc, argv);
    // A layer on every output: a process of its own for each (the Toolbox has one main screen).
    if (options.layer != toolbox::ShellLayer::none && options.output.empty())
        std::exit(toolbox::runOnEveryOutput(options));
    toolbox::Toolbox::open(options);
    return ProgramMain(argc, argv);
}
