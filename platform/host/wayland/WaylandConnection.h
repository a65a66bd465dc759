// The connection to the Wayland compositor: reached with a reason for every way it can fail,
// the globals the host binds, the events read and dispatched while the host waits, and the
// end of the process, in one line, when the compositor goes away or reports an error.
#pragma once

#include <poll.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/QuitSignals.h"
#include "host/wayland/WaylandHandles.h"
#include "host/wayland/WaylandOutputs.h"

namespace toolbox {

class WaylandConnection {
public:
    // The compositor the environment names, once it has answered and offered what the host
    // needs; null with the reason otherwise.
    static std::unique_ptr<WaylandConnection> open(std::string& cause);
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
    // Where the compositor was reached, as the environment names it.
    const std::string& where() const { return where_; }

    // Sends the requests made so far.
    void flush();
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    // Sends what is queued, then waits until the compositor has sent something, one of `others`
    // is ready, or the deadline has passed (none: no bound); then reads and dispatches whatever
    // the compositor has sent. `others` are polled as given; their revents say what came.
    void wait(std::span<pollfd> others, Deadline deadline);
    // Dispatches what the compositor has sent already, without waiting.
    void dispatchArrived();
    // True once if a quit signal came during a wait since the last call. Every wait hears the
    // quit signals; the host's wait for input turns them into a quit request.
    bool takeQuit();
    // The wait of a drawing that has no buffer to draw into, until `deadline`: false once it
    // has passed (the drawing then goes on in a fresh buffer). A quit signal here ends the
    // process at once, with status 0, as the program's quit would, and without a word to the
    // compositor, which may be stopped. So does one handed on already as a quit request.
    bool waitInDrawing(std::chrono::steady_clock::time_point deadline);
    // Waits until the compositor has handled every request sent so far, and dispatches what it
    // sent meanwhile. False when it has not answered within `seconds`, or the connection broke.
    bool roundtrip(int seconds);
    // Reads and dispatches until `done` says so; false as roundtrip(). A quit signal meanwhile
    // ends the process with status 0: these are start-up's waits.
    bool waitFor(const std::function<bool()>& done, int seconds);
    // The reason for a start-up that gave up: `timedOut` ("did not answer within 5 s"), or why
    // the connection broke. One phrase, for the start-up line.
    std::string gaveUp(const std::string& timedOut) const;
    // Ends the process with one line on stderr: the protocol error, or the lost connection.
    [[noreturn]] void fail() const;

private:
    WaylandConnection(wl_display* display, std::string where) : display_(display), where_(std::move(where)) {}
    bool bindGlobals(std::string& cause);
    // wait(), telling of a broken connection instead of ending the process.
    bool pump(std::span<pollfd> others, Deadline deadline);
    [[noreturn]] static void quitNow();
    // Why the connection broke: the compositor's protocol error, what libwayland said, or
    // the system's reason.
    std::string breakage() const;
    static void global(void* connection, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemoved(void* connection, wl_registry* registry, uint32_t name);

    wl_display* display_;
    std::string where_;
    QuitSignals signals_;
    // A quit signal came and is not handed on yet; one was handed on as a quit request.
    bool quitAsked_ = false, quitting_ = false;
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
};

}  // namespace toolbox
