// What the command line chose, decided once at the process's start and handed from there to
// the host table as a value: a window another program made to draw into, or a layer of the
// Wayland compositor's to draw on, and the one output to cover. Nothing of it goes through the
// environment, so a child process inherits none of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace toolbox {

// The X screen's root window, as xscreensaver's -root asks where it names no window.
struct RootWindow {
    bool operator==(const RootWindow&) const = default;
};
// A window another program made: the root, or one by its X id (29 bits, never 0).
using HandedWindow = std::variant<RootWindow, uint32_t>;

// A layer-shell surface instead of a window: over every window (a screen saver) or under them
// (a wallpaper).
enum class ShellLayer { none, background, overlay };
// The option that asks for a layer other than none, as the command line spells it.
std::string_view layerOption(ShellLayer layer);

struct StartOptions {
    std::optional<HandedWindow> window;
    ShellLayer layer = ShellLayer::none;
    // The wl_output name of the one output a layer surface covers; empty: every output.
    std::string output;
    bool operator==(const StartOptions&) const = default;
};

// What the command line asks for: to run with these options, the usage or the version
// printed, or a refusal (its text, without the program's name, and the exit status: 2 for a
// bad argument, which the line then points to --help for, 1 for a bad XSCREENSAVER_WINDOW).
struct CommandLine {
    enum class Answer { run, help, version, refuse };
    Answer answer = Answer::run;
    StartOptions options;
    std::string refusal;
    int status = 0;
};

// The arguments after the program's name. -h or --help and --version stand alone. -root and
// -window-id ID (each also with two dashes) in any number and order: an id given wins, then
// `screenSaverWindow` (XSCREENSAVER_WINDOW's value, or null), then the root. --overlay or
// --background, with --output NAME, are for the Wayland layer shell and take no window. Every
// option that takes a value takes it as the next argument or after '=' (--output=NAME).
CommandLine readCommandLine(std::span<const char* const> arguments, const char* screenSaverWindow);

// A window id as a screen saver writes it: decimal, or hexadecimal after 0x.
std::optional<uint32_t> windowId(std::string_view text);

}  // namespace toolbox
