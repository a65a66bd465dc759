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

// The X11 host draws into the window BARSLIDE_WINDOW names ("root", or an id) instead of
// making its own. This file lies below the hosts, which cannot be handed anything before the
// first Toolbox call makes one: the environment, which the host table reads already, carries
// the choice, and only this decides it.
void handWindow(const char* option, const char* value) {
    std::string chosen;
    const char* saver = std::getenv("XSCREENSAVER_WINDOW");
    if (value) {
        const auto id = windowId(value);
        if (!id) {
            std::fprintf(stderr, "%s: %s takes a window id, decimal or 0x hex, not '%s' (see %s --help)\n",
                         program::kName, option, toolbox::printable(value).c_str(), program::kName);
            std::exit(kBadArgument);
        }
        chosen = std::to_string(*id);
    } else if (saver && *saver) {
        const auto id = windowId(saver);
        if (!id) {
            std::fprintf(stderr, "%s: XSCREENSAVER_WINDOW='%s' names no window\n", program::kName,
                         toolbox::printable(saver).c_str());
            std::exit(EXIT_FAILURE);
        }
        chosen = std::to_string(*id);
    } else if (option) {
        chosen = "root";
    }
    if (chosen.empty() ? unsetenv("BARSLIDE_WINDOW") != 0 : setenv("BARSLIDE_WINDOW", chosen.c_str(), 1) != 0) {
        std::fprintf(stderr, "%s: cannot set the environment: %s\n", program::kName, std::strerror(errno));
        std::exit(EXIT_FAILURE);
    }
}

// -window-id ID, -root, each also with two dashes: a screen saver's ways of handing its window
// over. Returns whether argv[1] is one of them, taken.
bool takeWindowOption(int argc, char* argv[]) {
    const std::string_view option = argv[1];
    const bool root = option == "-root" || option == "--root";
    if (!root && option != "-window-id" && option != "--window-id") return false;
    const int used = root ? 2 : 3;
    if (!root && argc < 3) {
        std::fprintf(stderr, "%s: no window id after '%s' (see %s --help)\n", program::kName, argv[1], program::kName);
        std::exit(kBadArgument);
    }
    if (argc > used) refuse("unexpected", argv[used]);
    handWindow(argv[1], root ? nullptr : argv[2]);
    return true;
}

// Returns only when the program is to run.
void answerCommandLine(int argc, char* argv[]) {
    if (argc < 2) return handWindow(nullptr, nullptr);
    if (takeWindowOption(argc, argv)) return;
    const std::string_view option = argv[1];
    if (option != "--help" && option != "--version") refuse("unknown", argv[1]);
    if (argc > 2) refuse("unexpected", argv[2]);
    if (option == "--help") answer(program::kUsage);
    answer(program::kVersionLine);
}

}  // namespace

int main(int argc, char* argv[]) {
    openClosedStandardDescriptors();
    answerCommandLine(argc, argv);
    return ProgramMain(argc, argv);
}
