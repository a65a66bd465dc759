// The connection to the Wayland compositor: reached with a reason for every way it can fail,
// the globals the host binds, its socket as one of the poller's sources (every wait reads and
// dispatches what the compositor sent), and the end of the process, in one line, when the
// compositor goes away or reports an error.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Poller.h"
#include "host/wayland/WaylandHandles.h"

namespace toolbox {

// What libwayland says of itself. Its messages are kept, not printed: each comes as the
// connection breaks (a request that could not be made or sent, the compositor's protocol
// error), and the one line the process then ends with says it.
class WaylandLog {
public:
    // Routes libwayland's messages here, for the whole process: libwayland has one handler
    // and gives it no object, which is why what it says is kept in this class's statics.
    static void install();
    // The connection has gone well since: what was said before explains nothing to come.
    static void forget();
    // The compositor's protocol error, "interface@id: error code: message", or empty.
    static const std::string& protocolError();
    // The first other message since forget(), or empty: later ones follow from it.
    static const std::string& said();
};

// The compositor's outputs, as far as the host cares: the first one's mode (the size of a
// full-screen window the compositor leaves to us), each one's scale and name (wl_output
// version 4), and which of them the surface is on, whose scales it is to be drawn at when the
// compositor prefers none.
class WaylandOutputs {
public:
    WaylandOutputs() = default;
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // An output the registry offers, or takes away.
    void add(wl_registry* registry, uint32_t name, uint32_t version);
    void remove(uint32_t name);
    // Lets go of them all, while the connection is still there.
    void clear() { outputs_.clear(); }
    // The surface went onto an output, or off it.
    void entered(wl_output* output);
    void left(wl_output* output);
    // Called whenever what scale() says may have changed.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // The largest scale among the outputs the surface is on; before it is on any, among all
    // of them, so that the first frame is sharp wherever it lands. 1 with no output told.
    int scale() const;
    // The first output's size on the compositor's desktop: its current mode's pixels over its
    // scale, rounded up; 0 x 0 until the compositor has told it.
    int firstWidth() const { return outputs_.empty() ? 0 : logical(outputs_.front().width, outputs_.front().scale); }
    int firstHeight() const { return outputs_.empty() ? 0 : logical(outputs_.front().height, outputs_.front().scale); }
    // The output the compositor calls `name` ("HDMI-A-1"), or null.
    wl_output* named(std::string_view name) const;
    // The names the outputs told so far, in the order the compositor offered them.
    std::vector<std::string> names() const;
private:
    struct Output {
        uint32_t name;
        WlOutput proxy;
        int width = 0, height = 0;
        // Told before `done`, which makes it current.
        int toldScale = 1, scale = 1;
        bool entered = false;
        std::string called;
    };
    static int logical(int pixels, int scale) { return (pixels + scale - 1) / scale; }
    Output* find(wl_output* proxy);
    static void mode(void* outputs, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void scaleTold(void* outputs, wl_output* output, int32_t factor);
    static void done(void* outputs, wl_output* output);
    static void nameTold(void* outputs, wl_output* output, const char* name);
    void changed() const;

    std::vector<Output> outputs_;
    std::function<void()> changed_;
};

class WaylandConnection {
public:
    // The compositor the environment names, once it has answered and offered what the host
    // needs; null with the reason otherwise. The connection waits through `poller`.
    static std::unique_ptr<WaylandConnection> open(Poller& poller, std::string& cause);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_.get(); }
    wl_shm* shm() const { return shm_.get(); }
    xdg_wm_base* shell() const { return shell_.get(); }
    // The first seat, bound for the caller, whose listener must come at once: the seat tells
    // its capabilities as soon as it is bound. Null when the compositor offers none (weston's
    // headless backend has no seat).
    WlSeat bindSeat() const;
    zwp_idle_inhibit_manager_v1* idleInhibitManager() const { return idleInhibit_.get(); }
    // The presentation-time protocol, when the compositor offers it: when each frame was shown.
    wp_presentation* presentation() const { return presentation_.get(); }
    // The outputs: the first one's current mode, and the scales of those the window is on.
    WaylandOutputs& outputs() { return outputs_; }
    const WaylandOutputs& outputs() const { return outputs_; }
    // Both where the compositor offers fractional scales: the window's buffer at the exact
    // device size, scaled to its size on the output by the viewport. Null otherwise.
    wp_viewporter* viewporter() const { return fractionalScales_ ? viewporter_.get() : nullptr; }
    wp_fractional_scale_manager_v1* fractionalScales() const { return viewporter_ ? fractionalScales_.get() : nullptr; }
    // The layer shell, where the compositor offers it (most wlroots-based ones, kwin); null
    // otherwise (weston, mutter).
    zwlr_layer_shell_v1* layerShell() const { return layerShell_.get(); }
    // Where the compositor was reached, as the environment names it.
    const std::string& where() const { return where_; }
    // How many events the compositor has sent so far: one that sends none is not running
    // (stopped, or far behind).
    uint64_t heard() const { return heard_; }
    // The poller every wait for the compositor goes through.
    Poller& poller() const { return poller_; }

    // Sends the requests made so far.
    void flush();
    using Instant = std::chrono::steady_clock::time_point;
    // Polls once until the deadline (none: no bound), reading and dispatching what the
    // compositor sends meanwhile. `heldOver`: nothing the compositor may send needs an answer
    // before the deadline, so its messages do not end the wait but are read as it ends, all
    // of them in the wake-up that ends it anyway (a quit signal or the connection's end still
    // cut it short).
    void wait(std::optional<Instant> deadline, bool heldOver = false);
    // Waits until the compositor has handled every request sent so far, and dispatches what it
    // sent meanwhile. False when it has not answered within start-up's patience
    // (kStartupPatience), or the connection broke.
    bool roundtrip();
    // Reads and dispatches until `done` says so; false as roundtrip(). A quit signal meanwhile
    // ends the process with status 0: these are start-up's waits, and nothing is on the screen.
    bool waitFor(const std::function<bool()>& done);
    // The reason for a start-up that gave up: `timedOut` ("did not answer within 5 s"), or why
    // the connection broke. One phrase, for the start-up line.
    std::string gaveUp(const std::string& timedOut) const;
    // Ends the process with one line on stderr: the protocol error, or the lost connection.
    [[noreturn]] void fail() const;

private:
    WaylandConnection(Poller& poller, wl_display* display, std::string where);
    bool bindGlobals(std::string& cause);
    // The poller's source: ready to read and flushed before each poll, read (or let go) and
    // dispatched after it. A connection that breaks there is only noted (broken_): start-up
    // tells why, a later wait ends the process.
    pollfd prepare();
    void finish(short revents);
    // Dispatches what is queued; false, and broken_, when the connection broke.
    bool dispatch();
    // Why the connection broke: the compositor's protocol error, what libwayland said, or
    // the system's reason.
    std::string breakage() const;
    static void global(void* connection, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemoved(void* connection, wl_registry* registry, uint32_t name);

    Poller& poller_;
    wl_display* display_;
    std::string where_;
    // Between prepare_read and read_events or cancel_read.
    bool reading_ = false;
    // This wait's messages are read as it ends, not watched for.
    bool heldOver_ = false;
    bool broken_ = false;
    uint64_t heard_ = 0;
    Poller::Watch watch_;
    WlRegistry registry_;
    WlCompositor compositor_;
    WlShm shm_;
    XdgWmBase shell_;
    uint32_t seatName_ = 0, seatVersion_ = 0;
    WaylandOutputs outputs_;
    IdleInhibitManager idleInhibit_;
    WpPresentation presentation_;
    WpViewporter viewporter_;
    FractionalScaleManager fractionalScales_;
    LayerShell layerShell_;
};

}  // namespace toolbox
