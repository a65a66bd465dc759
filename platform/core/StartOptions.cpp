/*
 * Turns the arguments and the screen saver's variable into one CommandLine value, without
 * printing, exiting or reading the environment itself. readCommandLine answers a lone help or
 * version request first, then gathers options in a single loop, and settles conflicts and
 * precedence only after the loop. Each refusal returns at once through refused, so the first
 * problem met is the one reported. Text taken from the arguments or the variable passes through
 * quoted before it enters a refusal.
 */
#include "core/StartOptions.h"

#include <string_view>

#include "core/ErrorLine.h"

namespace toolbox {

namespace {

constexpr int kBadArgument = 2;

bool isRoot(std::string_view option) { return option == "-root" || option == "--root"; }
bool isWindowId(std::string_view option) { return option == "-window-id" || option == "--window-id"; }
bool isOutput(std::string_view option) { return option == "--output"; }
bool takesValue(std::string_view option) { return isWindowId(option) || isOutput(option); }

std::optional<ShellLayer> layerOf(std::string_view option) {
    if (option == "--overlay") return ShellLayer::overlay;
    if (option == "--background") return ShellLayer::background;
    return std::nullopt;
}

// The argument as a terminal cannot obey it: a line on stderr is no way in for escapes.
std::string quoted(std::string_view text) { return "'" + printable(text) + "'"; }

// The options are left at their defaults, so a refusal carries nothing of what was read before it.
CommandLine refused(std::string text, int status = kBadArgument) {
    return CommandLine{CommandLine::Answer::refuse, {}, std::move(text), status};
}

}  // namespace

std::string_view layerOption(ShellLayer layer) { return layer == ShellLayer::overlay ? "--overlay" : "--background"; }

std::optional<uint32_t> windowId(std::string_view text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    // Counts digits after the prefix is gone, leading zeros included. Ten hex digits stay below
    // 2^40, so the 64-bit sum cannot overflow before the range check. A bare "0x" is too short to
    // count as hex and fails at the 'x'.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t id = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'             ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0) return std::nullopt;
        // "0x1A" goes 0, 1, then 1 * 16 + 10 = 26; "1A" without the prefix is refused at the 'A'.
        id = id * (hex ? 16 : 10) + unsigned(digit);
    }
    if (id == 0 || id > 0x1FFFFFFF) return std::nullopt;
    return uint32_t(id);
}

CommandLine readCommandLine(std::span<const char* const> arguments, const char* screenSaverWindow) {
    if (!arguments.empty()) {
        const std::string_view first = arguments[0];
        // -h as every tool takes it.
        const bool help = first == "--help" || first == "-h";
        if (help || first == "--version") {
            if (arguments.size() > 1) return refused("unexpected argument " + quoted(arguments[1]));
            return CommandLine{help ? CommandLine::Answer::help : CommandLine::Answer::version, {}, {}, 0};
        }
    }
    StartOptions options;
    // Kept apart from options.window until every argument is read, so that precedence does not
    // depend on the order they came in.
    std::optional<uint32_t> given;
    bool root = false, outputGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        std::optional<std::string_view> value;
        // Splits only where the part before the first '=' takes a value: "--output=a=b" gives
        // "a=b", while "--overlay=x" stays whole and is refused below.
        if (const size_t equals = option.find('='); equals != option.npos && takesValue(option.substr(0, equals))) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        } else if (takesValue(option)) {
            if (i + 1 == arguments.size()) {
                const char* what = isOutput(option) ? "output name" : "window id";
                return refused("no " + std::string(what) + " after " + quoted(option));
            }
            // The next argument is consumed whatever it looks like: "--output --overlay" names an
            // output "--overlay" and asks for no layer.
            value = arguments[++i];
        }
        if (isRoot(option)) {
            root = true;
        } else if (isWindowId(option)) {
            // A later id replaces an earlier one, but a malformed one is refused even if a good
            // one follows.
            given = windowId(*value);
            if (!given)
                return refused(std::string(option) + " takes a window id, decimal or 0x hex, not " + quoted(*value));
        } else if (isOutput(option)) {
            if (value->empty()) return refused(std::string(option) + " takes an output's name, not " + quoted(*value));
            options.output = *value;
            outputGiven = true;
        } else if (const auto layer = layerOf(option)) {
            // The same layer given twice passes; only two different ones clash.
            if (options.layer != ShellLayer::none && options.layer != *layer)
                return refused(quoted(layerOption(options.layer)) + " and " + quoted(option) +
                               " ask for two layers: give one");
            options.layer = *layer;
        } else {
            return refused((i == 0 ? "unknown argument " : "unexpected argument ") + quoted(arguments[i]));
        }
    }
    if (options.layer != ShellLayer::none) {
        // The screen saver's variable is for a hack it starts on X; a layer asked for outright wins.
        if (given || root)
            return refused(quoted(layerOption(options.layer)) + " and " + quoted(given ? "-window-id" : "-root") +
                           " cannot both be given: the one draws on a Wayland compositor's layer, the other into an"
                           " X window");
        return CommandLine{CommandLine::Answer::run, options, {}, 0};
    }
    if (outputGiven) return refused(quoted("--output") + " chooses the output of --overlay or --background");
    if (given) {
        options.window = *given;
    } else if (screenSaverWindow && *screenSaverWindow) {
        // Reached only without an id from the command line, so a bad variable does no harm beside
        // a given one, yet is refused even with -root.
        const auto id = windowId(screenSaverWindow);
        if (!id) return refused("XSCREENSAVER_WINDOW=" + quoted(screenSaverWindow) + " names no window", 1);
        options.window = *id;
    } else if (root) {
        options.window = RootWindow{};
    }
    return CommandLine{CommandLine::Answer::run, options, {}, 0};
}

}  // namespace toolbox
