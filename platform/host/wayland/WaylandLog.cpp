/*
 * Turns each libwayland message into one tidy line and files it in one of two process-wide slots.
 * Once installed as the handler, keep tells compositor errors from everything else by their shape.
 * A later compositor error replaces the earlier one, while the other slot holds its first line
 * until forget empties it.
 */
#include "host/wayland/WaylandLog.h"

#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace toolbox {

namespace {

struct Kept {
    std::string protocolError, said;
};

Kept& kept() {
    static Kept k;
    return k;
}

void keep(const char* format, va_list args) {
    std::array<char, 1024> text{};
    std::vsnprintf(text.data(), text.size(), format, args);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    size_t length = std::strlen(text.data());
    while (length > 0 && text[length - 1] == ' ') --length;
    const std::string line(text.data(), length);
    // libwayland tells the compositor's error as "interface@id: error code: message", or with
    // "[destroyed object]" for an object already gone.
    char interface[64];
    unsigned id = 0;
    int code = 0;
    // "wl_surface@12: error 3: text" fills all three conversions; "[destroyed object]: error 3:"
    // stops the first pattern at its space and matches the second.
    const bool error = std::sscanf(line.c_str(), "%63[^@ ]@%u: error %d:", interface, &id, &code) == 3 ||
                       std::sscanf(line.c_str(), "[destroyed object]: error %d:", &code) == 1;
    if (error)
        kept().protocolError = line;
    else if (kept().said.empty())
        kept().said = line;
}

}  // namespace

void WaylandLog::install() { wl_log_set_handler_client(keep); }

void WaylandLog::forget() {
    if (!kept().said.empty()) kept().said.clear();
}

const std::string& WaylandLog::protocolError() { return kept().protocolError; }

const std::string& WaylandLog::said() { return kept().said; }

}  // namespace toolbox
