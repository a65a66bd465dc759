// The process's real main, as SDL_main is the real main of an SDL program: the program's main
// (ProgramMain) ignores its arguments, as a classic Toolbox program does, so the command line is
// answered here, before the display is touched. Linked into the barslide executable only.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ProgramInfo.h"
#include "core/ErrorLine.h"
#include "core/ProcessStart.h"

namespace {

constexpr int kBadArgument = 2;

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

[[noreturn]] void refuse(const char* what, const char* argument) {
    // The argument as a terminal cannot obey it: a line on stderr is no way in for escapes.
    std::fprintf(stderr, "%s: %s argument '%s' (see %s --help)\n", program::kName, what,
                 toolbox::printable(argument).c_str(), program::kName);
    std::exit(kBadArgument);
}

// Returns only when there is no argument: the program then runs.
void answerCommandLine(int argc, char* argv[]) {
    if (argc < 2) return;
    const std::string_view option = argv[1];
    // -h as every tool takes it.
    const bool help = option == "--help" || option == "-h";
    if (!help && option != "--version") refuse("unknown", argv[1]);
    if (argc > 2) refuse("unexpected", argv[2]);
    if (help) answer(program::kUsage);
    answer(program::kVersionLine);
}

}  // namespace

int main(int argc, char* argv[]) {
    openClosedStandardDescriptors();
    answerCommandLine(argc, argv);
    return ProgramMain(argc, argv);
}
