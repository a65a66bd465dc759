/*
 * Reads two settings as text and turns the first usable one into a scale: chooseScale tries the
 * environment's value, then has resourceDpi search the database line by line. Both go through the
 * same trimming and strict number parsing, so a malformed value is passed over as if it were
 * absent.
 */
#include "host/x11/ScaleChoice.h"

#include <algorithm>
#include <charconv>

namespace toolbox {

namespace {

constexpr double kUnitDpi = 96;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

template <typename Number>
std::optional<Number> wholeText(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Leftover characters refuse the number, so "2x", or "1.5" read as an int, gives nothing
    // rather than 2 or 1.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> resourceDpi(std::string_view resources) {
    // One resource a line; a later line overrides an earlier one, as the database does.
    std::optional<double> dpi;
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        if (const auto value = wholeText<double>(trimmed(line.substr(colon + 1))); value && *value > 0) dpi = value;
    }
    return dpi;
}

Scale chooseScale(const char* gdkScale, std::string_view resources) {
    if (gdkScale)
        if (const auto factor = wholeText<int>(trimmed(gdkScale)); factor && *factor > 0) return Scale(*factor);
    // A database value of 72 dpi would give 0.75, which is raised to 1.
    if (const auto dpi = resourceDpi(resources)) return Scale(std::max(1.0, *dpi / kUnitDpi));
    return {};
}

}  // namespace toolbox
