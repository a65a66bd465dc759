// The process's real main, as SDL_main is the real main of an SDL program: the program's main
// (ProgramMain) ignores its arguments, as a classic Toolbox program does, so the command line is
// answered here, before the display is touched. Linked into the barslide executable only.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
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

// A screen saver's window, handed over as a number: decimal, or hexadecimal after 0x (as
// xscreensaver writes it). X gives ids of 29 bits, never 0.
std::optional<unsigned long> windowId(std::string_view text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long id = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0) return std::nullopt;
        id = id * (hex ? 16 : 10) + unsigned(digit);
    }
    if (id == 0 || id > 0x1FFFFFFF) return std::nullopt;
    return id;
}

bool isRoot(std::string_view option) { return option == "-root" || option == "--root"; }
bool isWindowId(std::string_view option) { return option == "-window-id" || option == "--window-id"; }

std::string windowIdOf(const char* option, const char* value) {
    const auto id = windowId(value);
    if (!id) {
        std::fprintf(stderr, "%s: %s takes a window id, decimal or 0x hex, not '%s' (see %s --help)\n",
                     program::kName, option, toolbox::printable(value).c_str(), program::kName);
        std::exit(kBadArgument);
    }
    return std::to_string(*id);
}

// -window-id ID and -root, each also with two dashes, in any number and order: xscreensaver
// starts a hack with --root, and its settings' preview adds --window-id ID to that. An id
// given wins, then XSCREENSAVER_WINDOW, then the root. The X11 host draws into the window
// BARSLIDE_WINDOW names ("root", or an id) instead of making its own. This file lies below
// the hosts, which cannot be handed anything before the first Toolbox call makes one: the
// environment, which the host table reads already, carries the choice, and only this
// decides it.
void handWindow(int argc, char* argv[]) {
    std::string chosen;
    bool root = false;
    for (int i = 1; i < argc; ++i) {
        if (isRoot(argv[i])) {
            root = true;
        } else if (!isWindowId(argv[i])) {
            refuse("unexpected", argv[i]);
        } else if (i + 1 == argc) {
            std::fprintf(stderr, "%s: no window id after '%s' (see %s --help)\n", program::kName, argv[i],
                         program::kName);
            std::exit(kBadArgument);
        } else {
            chosen = windowIdOf(argv[i], argv[i + 1]);
            ++i;
        }
    }
    const char* saver = std::getenv("XSCREENSAVER_WINDOW");
    if (chosen.empty() && saver && *saver) {
        const auto id = windowId(saver);
        if (!id) {
            std::fprintf(stderr, "%s: XSCREENSAVER_WINDOW='%s' names no window\n", program::kName,
                         toolbox::printable(saver).c_str());
            std::exit(EXIT_FAILURE);
        }
        chosen = std::to_string(*id);
    }
    if (chosen.empty() && root) chosen = "root";
    if (chosen.empty() ? unsetenv("BARSLIDE_WINDOW") != 0 : setenv("BARSLIDE_WINDOW", chosen.c_str(), 1) != 0) {
        std::fprintf(stderr, "%s: cannot set the environment: %s\n", program::kName, std::strerror(errno));
        std::exit(EXIT_FAILURE);
    }
}

// Returns only when the program is to run.
void answerCommandLine(int argc, char* argv[]) {
    if (argc < 2 || isRoot(argv[1]) || isWindowId(argv[1])) return handWindow(argc, argv);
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
