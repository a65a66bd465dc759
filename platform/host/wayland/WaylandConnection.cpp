/*
 * Reaches the compositor the environment names, binds its globals and keeps its event stream
 * running through the poller. open() checks the environment, connects and makes two round trips,
 * so that the globals and then the outputs' first events are in before anyone gets the connection.
 * From then on prepare() runs before a poll and finish() after it, and the events they dispatch
 * land in the static listeners, which write to the connection or to its WaylandOutputs. A break
 * sets broken_ and is acted on later: waitFor() returns false, wait() ends the process. The reason
 * is put together from libwayland's messages, kept in process-wide strings, and the display's
 * error.
 */
#include "host/wayland/WaylandConnection.h"

#include <sys/stat.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ErrorLine.h"
#include "host/StartupDeadline.h"

namespace toolbox {

namespace {

// An unset variable and an empty one come back alike, so callers test only for empty().
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// damage_buffer came with version 4; the preferred buffer scale with 6, bound only where
// libwayland, as built and as loaded, knows its events.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr uint32_t kCompositorVersion = WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION;
#else
// Headers without the preferred-scale event have no listener slot for it, so the version stays
// below the one that sends it.
constexpr uint32_t kCompositorVersion = 4;
#endif

// The serial goes back unchanged, as the compositor matches the pong to its ping by it; a client
// that leaves pings unanswered may be treated as hung.
void ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
constexpr xdg_wm_base_listener kShellListener{.ping = ping};

}  // namespace

// Works out `where` before it connects, so that each failure below can name the place tried.
// WAYLAND_SOCKET comes first, as it does in libwayland, then WAYLAND_DISPLAY, then the default
// socket name.
std::unique_ptr<WaylandConnection> WaylandConnection::open(Poller& poller, std::string& cause) {
    const std::string name = environment("WAYLAND_DISPLAY"), socket = environment("WAYLAND_SOCKET");
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    std::string where;
    if (!socket.empty())
        where = "WAYLAND_SOCKET=" + socket;
    else if (!name.empty())
        where = "WAYLAND_DISPLAY=" + name;
    else
        where = (runtime.empty() ? std::string("wayland-0") : runtime + "/wayland-0") + " (WAYLAND_DISPLAY is not set)";
    const std::string unreachable = "cannot reach the Wayland compositor at " + where + ": ";
    // libwayland would say so itself, on a line of its own.
    if (socket.empty() && (name.empty() || name.front() != '/') && runtime.empty()) {
        cause = unreachable + "XDG_RUNTIME_DIR is not set";
        return nullptr;
    }
    // libwayland refuses a WAYLAND_SOCKET that is not a number without a reason (errno as it
    // was), and a descriptor of another kind only once it has failed to read from it.
    if (!socket.empty()) {
        char* end = nullptr;
        // strtol tells overflow only through errno, so it is cleared first; the zero also serves
        // the fstat check below, where errno still 0 means that fstat worked and the descriptor is
        // of another kind.
        errno = 0;
        const long fd = std::strtol(socket.c_str(), &end, 10);
        struct stat about;
        // Refuses overflow, no digits at all, trailing text ("7x" stops at the x), negatives, and
        // what would not survive the cast to int.
        if (errno || end == socket.c_str() || *end || fd < 0 || fd > INT_MAX) {
            cause = unreachable + "not a descriptor number";
            return nullptr;
        }
        if (fstat(int(fd), &about) != 0 || !S_ISSOCK(about.st_mode)) {
            cause = unreachable + (errno ? std::strerror(errno) : "the descriptor is not a socket");
            return nullptr;
        }
    }
    // Before the connect, so that what libwayland says about a failed one is kept for the reason
    // below.
    WaylandLog::install();
    // Cleared so that a value left from earlier calls is not taken for the reason; if it is still
    // 0 after a failure, libwayland's own message is used instead.
    errno = 0;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        const std::string& said = WaylandLog::said();
        cause = unreachable + (errno ? std::strerror(errno) : said.empty() ? "libwayland gave no reason" : said);
        return nullptr;
    }
    // From here the connection owns the display: when bindGlobals() fails, leaving this function
    // runs the destructor, which disconnects.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(poller, display, where));
    if (!connection->bindGlobals(cause)) return nullptr;
    return connection;
}

// The watch's callbacks hold `this`, so the object has to stay at one address for as long as the
// watch lives.
WaylandConnection::WaylandConnection(Poller& poller, wl_display* display, std::string where)
    : poller_(poller), display_(display), where_(std::move(where)),
      watch_(poller.watch({[this] { return prepare(); }, [this](short revents) { finish(revents); }})) {}

// Needs the watch to be in place, since the round trips read through it. Only the three globals
// checked at the end are required; the others may stay null, and their accessors then return null.
bool WaylandConnection::bindGlobals(std::string& cause) {
    // Static because libwayland keeps the pointer to the listener and does not copy the table.
    static constexpr wl_registry_listener kListener{.global = global,
                                                    .global_remove = globalRemoved};
    registry_.reset(wl_display_get_registry(display_));
    wl_registry_add_listener(registry_.get(), &kListener, this);
    // The globals, then what the output says of itself once bound.
    for (int i = 0; i < 2; ++i) {
        if (roundtrip()) continue;
        cause = gaveUp("did not answer within " + std::to_string(kStartupPatience.count()) + " s");
        return false;
    }
    const char* missing = !compositor_ ? "wl_compositor"
                          : !shm_      ? "wl_shm"
                          : !shell_    ? "xdg_wm_base (xdg-shell)"
                                       : nullptr;
    if (missing) {
        cause = "the Wayland compositor at " + where_ + " offers no " + missing;
        return false;
    }
    return true;
}

// Runs for each global announced, also for those that appear after start-up. Apart from outputs,
// the first of a kind is kept and later ones are passed over. What is bound is never above the
// version offered: with 6 wanted and 5 offered, 5 is bound.
void WaylandConnection::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                               uint32_t version) {
    auto& c = *static_cast<WaylandConnection*>(data);
    auto bind = [&](const wl_interface& wanted, uint32_t highest) {
        return wl_registry_bind(registry, name, &wanted, std::min(version, highest));
    };
    const std::string_view offered = interface;
    if (offered == wl_compositor_interface.name && !c.compositor_) {
        // Three limits meet here: the version the headers were built with, the one the loaded
        // library describes, and, in bind, the one offered.
        c.compositor_.reset(static_cast<wl_compositor*>(bind(
            wl_compositor_interface, std::min(kCompositorVersion, uint32_t(wl_compositor_interface.version)))));
    } else if (offered == wl_shm_interface.name && !c.shm_) {
        c.shm_.reset(static_cast<wl_shm*>(bind(wl_shm_interface, 1)));
    } else if (offered == xdg_wm_base_interface.name && !c.shell_) {
        c.shell_.reset(static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1)));
        xdg_wm_base_add_listener(c.shell_.get(), &kShellListener, &c);
    } else if (offered == wl_seat_interface.name && !c.seatVersion_) {
        // Only noted, not bound; bindSeat() does that once its caller is ready to listen. Version
        // 0 stands for no seat, as offered versions start at 1.
        c.seatName_ = name, c.seatVersion_ = version;
    } else if (offered == wl_output_interface.name) {
        c.outputs_.add(registry, name, version);
    } else if (offered == wp_viewporter_interface.name && !c.viewporter_) {
        c.viewporter_.reset(static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1)));
    } else if (offered == wp_fractional_scale_manager_v1_interface.name && !c.fractionalScales_) {
        c.fractionalScales_.reset(
            static_cast<wp_fractional_scale_manager_v1*>(bind(wp_fractional_scale_manager_v1_interface, 1)));
    } else if (offered == wp_presentation_interface.name && !c.presentation_) {
        // Its times are kept as told, on the compositor's presentation clock; only the
        // refresh, a duration, is set against the host's own clock, so clock_id is not needed.
        c.presentation_.reset(static_cast<wp_presentation*>(bind(wp_presentation_interface, 1)));
    } else if (offered == zwlr_layer_shell_v1_interface.name && !c.layerShell_) {
        c.layerShell_.reset(static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 4)));
    } else if (offered == zwp_idle_inhibit_manager_v1_interface.name && !c.idleInhibit_) {
        c.idleInhibit_.reset(
            static_cast<zwp_idle_inhibit_manager_v1*>(bind(zwp_idle_inhibit_manager_v1_interface, 1)));
    }
}

WlSeat WaylandConnection::bindSeat() const {
    if (!seatVersion_) return nullptr;
    // Version 4 brought the key repeat rate; later ones nothing the host uses.
    return WlSeat(static_cast<wl_seat*>(
        wl_registry_bind(registry_.get(), seatName_, &wl_seat_interface, std::min(seatVersion_, 5u))));
}

// Only outputs are followed as they go; the name of any other global matches no output, and
// remove() then does nothing.
void WaylandConnection::globalRemoved(void* data, wl_registry*, uint32_t name) {
    static_cast<WaylandConnection*>(data)->outputs_.remove(name);
}

WaylandConnection::~WaylandConnection() {
    // First, so that the poller can no longer call prepare() or finish() on a connection being
    // taken down.
    watch_ = {};
    // The proxies are let go here by hand because the members' own destructors run after this
    // body, when the display they belong to is already gone.
    layerShell_.reset();
    fractionalScales_.reset();
    viewporter_.reset();
    presentation_.reset();
    idleInhibit_.reset();
    outputs_.clear();
    shell_.reset();
    shm_.reset();
    compositor_.reset();
    registry_.reset();
    // The destroy requests made above are only queued; disconnecting does not send them.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandConnection::flush() {
    // A full socket empties in the next wait; a closed one is read there, protocol error first.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN && errno != EPIPE) fail();
}

// On success this leaves a read announced to libwayland (reading_), which finish() must end with
// exactly one read or cancel. The paths that return descriptor -1 leave none announced.
pollfd WaylandConnection::prepare() {
    if (broken_) return {-1, 0, 0};
    // Events queued already (read along with a reply) are dispatched first; the poll then
    // only looks, for they may be what the wait waits for.
    short queued = 0;
    // prepare_read refuses while events are queued, so they are dispatched until it agrees. POLLIN
    // in `queued` is handed back as a result already there, since those events will not make the
    // socket readable again.
    while (wl_display_prepare_read(display_) != 0) {
        queued = POLLIN;
        if (!dispatch()) return {-1, 0, POLLIN};
    }
    reading_ = true;
    // errno is saved at once, before another call can change it. EAGAIN means the socket is full
    // and part of the requests is still unsent: POLLOUT then wakes the poll when there is room.
    const int flushed = wl_display_flush(display_), flushError = errno;
    const bool pending = flushed < 0 && flushError == EAGAIN;
    // A closed socket is read in finish(), the protocol error first.
    if (flushed < 0 && !pending && flushError != EPIPE) {
        // The announced read has to be withdrawn here, since finish() does nothing once reading_
        // is false.
        wl_display_cancel_read(display_);
        reading_ = false;
        broken_ = true;
        return {-1, 0, POLLIN};
    }
    // Held over, the socket is still polled for its end (POLLHUP and POLLERR come unasked).
    return {wl_display_get_fd(display_), short((heldOver_ ? 0 : POLLIN) | (pending ? POLLOUT : 0)), queued};
}

// Without a read announced by prepare() there is nothing to end, and libwayland must not be asked
// to read or cancel.
void WaylandConnection::finish(short revents) {
    if (!reading_) return;
    reading_ = false;
    // A read of an empty socket finds nothing (libwayland reads without blocking).
    if (heldOver_ || (revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(display_) < 0) broken_ = true;
    } else {
        // Nothing came, for instance when another source or the deadline ended the poll; the
        // announced read is given back.
        wl_display_cancel_read(display_);
    }
    // Reading only queues the events; this runs their listeners. Once that went well, earlier
    // messages from libwayland no longer explain a later break.
    if (!broken_ && dispatch()) WaylandLog::forget();
}

bool WaylandConnection::dispatch() {
    const int dispatched = wl_display_dispatch_pending(display_);
    if (dispatched < 0) {
        broken_ = true;
        return false;
    }
    // Counts events, not calls: a dispatch that runs three listeners adds 3, an empty one adds 0.
    heard_ += uint64_t(dispatched);
    return true;
}

void WaylandConnection::wait(std::optional<Instant> deadline, bool heldOver) {
    // Holds for this one poll and is put back right after it, so that waits made through waitFor()
    // still wake on input.
    heldOver_ = heldOver;
    poller_.poll(deadline);
    heldOver_ = false;
    // Acted on only here, after the poll has returned, so that no listener or poller callback is
    // still on the stack's way to a start-up that wants the reason instead.
    if (broken_) fail();
}

// The compositor handles requests in order, so the answer to this sync comes after the events
// caused by the requests before it.
bool WaylandConnection::roundtrip() {
    static constexpr wl_callback_listener kDone{
        .done = [](void* answered, wl_callback*, uint32_t) { *static_cast<bool*>(answered) = true; }};
    bool answered = false;
    // Declared after `answered`, so it is destroyed first: when the wait gives up, no late answer
    // can write to a local that is gone.
    WlCallback sync(wl_display_sync(display_));
    wl_callback_add_listener(sync.get(), &kDone, &answered);
    return waitFor([&] { return answered; });
}

// The deadline is set once for the whole wait and is not moved by events that arrive. A break ends
// the wait early, and the last test turns that into false even when `done` holds too.
bool WaylandConnection::waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kStartupPatience;
    return poller_.waitUntil([&] { return broken_ || done(); }, deadline) && !broken_;
}

// Goes from the most telling reason to the least: the compositor's own error, then libwayland's
// first message, then the bare error number, where an ordinary hang-up (EPIPE, ECONNRESET) gets no
// system text.
std::string WaylandConnection::breakage() const {
    if (!WaylandLog::protocolError().empty()) return "Wayland protocol error: " + WaylandLog::protocolError();
    // libwayland gave up on the connection itself (a request it could not make or send).
    if (!WaylandLog::said().empty()) return "the connection to the Wayland compositor failed: " + WaylandLog::said();
    const int error = wl_display_get_error(display_);
    if (error == EPROTO) return "the Wayland compositor sent a message that cannot be read";
    if (error == 0 || error == EPIPE || error == ECONNRESET) return "lost the connection to the Wayland compositor";
    return std::string("lost the connection to the Wayland compositor: ") + std::strerror(error);
}

std::string WaylandConnection::gaveUp(const std::string& timedOut) const {
    // No error on the display means that the connection still stands and the compositor was merely
    // silent.
    if (!wl_display_get_error(display_)) return "the Wayland compositor at " + where_ + " " + timedOut;
    return "start-up on the Wayland compositor at " + where_ + " failed: " + breakage();
}

void WaylandConnection::fail() const { fatal(breakage()); }

namespace {

// Two strings, because forget() drops one and keeps the other: a protocol error is final for its
// connection.
struct Kept {
    std::string protocolError, said;
};

// Made on first use, so it is there whenever libwayland first speaks.
Kept& kept() {
    static Kept k;
    return k;
}

// libwayland's log handler. Turns a message into one line and files it: a later protocol error
// replaces an earlier one, while of the other messages the first stays until forget().
void keep(const char* format, va_list args) {
    // A longer message is cut at 1023 characters, leaving room for the terminating null.
    std::array<char, 1024> text{};
    std::vsnprintf(text.data(), text.size(), format, args);
    // Line breaks become spaces, and the trailing ones are trimmed below, so "failed\n" is kept as
    // "failed".
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    size_t length = std::strlen(text.data());
    while (length > 0 && text[length - 1] == ' ') --length;
    const std::string line(text.data(), length);
    // libwayland tells the compositor's error as "interface@id: error code: message", or with
    // "[destroyed object]" for an object already gone.
    char interface[64];
    unsigned id = 0;
    int code = 0;
    // sscanf counts the values it stored: "wl_surface@12: error 3: bad size" gives 3 (wl_surface,
    // 12, 3). A message without that shape stops early and goes to `said`. The width 63 leaves
    // room for the null in `interface`.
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

void WaylandOutputs::add(wl_registry* registry, uint32_t name, uint32_t version) {
    static constexpr wl_output_listener kListener{
        .geometry = ignoreEvent<wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                                int32_t>,
        .mode = mode,
        .done = done,
        .scale = scaleTold,
        .name = nameTold,
        .description = ignoreEvent<wl_output*, const char*>};
    // Version 2 brought the scale and done, 4 the name.
    outputs_.push_back(Output{name, WlOutput(static_cast<wl_output*>(
                                        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)))),
                              0, 0, 1, 1, false, {}});
    // The listener gets this object and not the new element, whose address changes when the vector
    // grows or an output is removed; the callbacks find their element by its proxy.
    wl_output_add_listener(outputs_.back().proxy.get(), &kListener, this);
}

void WaylandOutputs::remove(uint32_t name) {
    const auto gone = std::remove_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.name == name; });
    if (gone == outputs_.end()) return;
    outputs_.erase(gone, outputs_.end());
    // The output that went may have had the largest scale.
    changed();
}

// The pointer holds only until outputs_ next changes. Null for an output that is not, or no
// longer, in the list.
WaylandOutputs::Output* WaylandOutputs::find(wl_output* proxy) {
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.proxy.get() == proxy; });
    return it == outputs_.end() ? nullptr : &*it;
}

void WaylandOutputs::entered(wl_output* output) {
    if (Output* o = find(output)) o->entered = true;
    changed();
}

void WaylandOutputs::left(wl_output* output) {
    if (Output* o = find(output)) o->entered = false;
    changed();
}

// With outputs at scales 1 and 2, this gives 2 while the surface is on neither, 1 once it is on
// the first alone, and 2 again when it reaches the second.
int WaylandOutputs::scale() const {
    const bool onAny = std::any_of(outputs_.begin(), outputs_.end(), [](const Output& o) { return o.entered; });
    int largest = 1;
    for (const auto& o : outputs_)
        if (o.entered || !onAny) largest = std::max(largest, o.scale);
    return largest;
}

void WaylandOutputs::mode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list modes it is not using; those are skipped. The size takes effect at once,
    // unlike the scale, which waits for done.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    if (Output* o = static_cast<WaylandOutputs*>(data)->find(output)) o->width = width, o->height = height;
}

void WaylandOutputs::scaleTold(void* data, wl_output* output, int32_t factor) {
    // Held to at least 1, since the logical size is found by dividing by the scale.
    if (Output* o = static_cast<WaylandOutputs*>(data)->find(output)) o->toldScale = std::max(factor, 1);
}

void WaylandOutputs::done(void* data, wl_output* output) {
    auto& outputs = *static_cast<WaylandOutputs*>(data);
    Output* o = outputs.find(output);
    // Only a changed scale is passed on; a done that closes a change of mode or name alone calls
    // nobody.
    if (!o || o->scale == o->toldScale) return;
    o->scale = o->toldScale;
    outputs.changed();
}

void WaylandOutputs::nameTold(void* data, wl_output* output, const char* name) {
    // Copied into the string, as the text libwayland hands over lasts only for the callback.
    if (Output* o = static_cast<WaylandOutputs*>(data)->find(output)) o->called = name;
}

wl_output* WaylandOutputs::named(std::string_view name) const {
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.called == name; });
    return it == outputs_.end() ? nullptr : it->proxy.get();
}

// Outputs bound below version 4 are never told a name and so are left out.
std::vector<std::string> WaylandOutputs::names() const {
    std::vector<std::string> told;
    for (const auto& o : outputs_)
        if (!o.called.empty()) told.push_back(o.called);
    return told;
}

void WaylandOutputs::changed() const {
    // No callback may be set yet: outputs can come and go before onChange() is called.
    if (changed_) changed_();
}

}  // namespace toolbox
