#include "host/x11/ConnectionCause.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstring>

namespace toolbox {

namespace {

// The reason in the server's refusal holds up to 255 bytes, and the one that asks for more
// authentication as many as the server likes: one line shows the start of it.
constexpr size_t kLongestReason = 255;

std::string server(const std::string& display) { return "the X server at DISPLAY=" + display; }

}  // namespace

std::string connectionCause(const ConnectionAttempt& a) {
    const std::string noSuchScreen = "cannot open the display: DISPLAY=" + a.display + " names a screen the server lacks";
    switch (a.error) {
    case 0: break;
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "cannot open the display: DISPLAY=" + a.display + " is not a valid display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return noSuchScreen;
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "cannot open " + server(a.display) + ": out of memory";
    case XCB_CONN_ERROR:
        if (!a.refusal.empty()) {
            const bool cut = a.refusal.size() > kLongestReason;
            return server(a.display) + " refused the connection: " + a.refusal.substr(0, kLongestReason) +
                   (cut ? "..." : "");
        }
        // Something listens there, so it was the server that ended the connection: with a
        // refusal that gives no reason, or with none at all.
        if (a.probe == 0) return server(a.display) + " ended the connection during the handshake, giving no reason";
        if (a.probe == ENOENT || a.probe == ECONNREFUSED) return "cannot reach " + server(a.display) + " (is it running?)";
        return "cannot reach " + server(a.display) + ": " + std::strerror(a.probe);
    default: return "cannot open " + server(a.display) + ": the connection failed";
    }
    if (a.malformed) return server(a.display) + " sent a connection setup that does not hold together: " + a.malformed;
    // xcb refuses a screen number past the server's screens, but reads ".-1" or
    // ".4294967295" as a negative one and lets it through.
    if (a.screen < 0 || a.screen >= a.screens) return noSuchScreen;
    return {};
}

std::string silenceCause(const std::string& display, std::chrono::seconds waited) {
    return server(display) + " did not answer within " + std::to_string(waited.count()) + " s";
}

}  // namespace toolbox
