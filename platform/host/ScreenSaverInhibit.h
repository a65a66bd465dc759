// Keeps the session's screen saver from starting while the program runs, by asking it over the
// session bus for as long as this object lives: org.freedesktop.ScreenSaver, and where that
// does not answer, the desktop portal's org.freedesktop.portal.Inhibit (its idle flag). Without
// a session bus, or with neither on it, it does nothing and says nothing. The bus library is
// loaded only when there is a bus to speak to.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/SharedLibrary.h"
#include "host/Poller.h"

// libsystemd's bus client, loaded only when the environment names a session bus.
#define TOOLBOX_SYSTEMD_FUNCTIONS(F)                                                                     \
    F(sd_bus_open_user) F(sd_bus_close_unref) F(sd_bus_get_fd) F(sd_bus_get_events) F(sd_bus_process)    \
    F(sd_bus_flush) F(sd_bus_call_async) F(sd_bus_send) F(sd_bus_message_new_method_call)                \
    F(sd_bus_message_unref) F(sd_bus_message_set_auto_start) F(sd_bus_message_set_expect_reply)          \
    F(sd_bus_message_append) F(sd_bus_message_read) F(sd_bus_message_is_method_error)

namespace toolbox {

struct SystemdFunctions {
    static constexpr const char* kSoname = "libsystemd.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_SYSTEMD_FUNCTIONS)
};
using SystemdLibrary = LoadedLibrary<SystemdFunctions>;

class ScreenSaverInhibit {
public:
    // Connects and sends the request without waiting for anything; null when no session bus is
    // reachable, and then the bus library is not loaded either. Never starts a bus, a screen
    // saver or any other process.
    static std::unique_ptr<ScreenSaverInhibit> start(std::string_view application, std::string_view reason);
    // What a display host holds while it shows the program's full-screen window: the program's
    // request, its bus read through `poller` whenever the bus has something.
    static std::unique_ptr<ScreenSaverInhibit> whileShowing(Poller& poller);
    // Takes the request back, if the screen saver has answered it by then.
    ~ScreenSaverInhibit();
    ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
    ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

    // For the host's poll: the bus connection and the poll events it waits for. -1 once the
    // connection is gone, so ask again after process().
    int fd() const;
    short events() const;
    // Reads what the bus has sent, without blocking.
    void process();
    // Whether the screen saver or the portal has granted the request.
    bool inhibited() const { return cookie_ || portalRequest_; }

    // Where a call goes on the bus.
    struct Object {
        const char* service;
        const char* path;
        const char* interface;
    };

private:
    // Closed without flushing: what is still queued then is not worth waiting for at exit.
    using Bus = std::unique_ptr<sd_bus, ReleaseThrough<SystemdLibrary, &SystemdLibrary::sd_bus_close_unref>>;
    using Message = std::unique_ptr<sd_bus_message, ReleaseThrough<SystemdLibrary, &SystemdLibrary::sd_bus_message_unref>>;

    ScreenSaverInhibit(std::unique_ptr<const SystemdLibrary> sd, std::string_view reason)
        : sd_(std::move(sd)), reason_(reason) {}
    static int answered(sd_bus_message* reply, void* inhibit, sd_bus_error* error);
    static int portalAnswered(sd_bus_message* reply, void* inhibit, sd_bus_error* error);
    void askPortal();
    Message newCall(const Object& to, const char* method) const;
    void takeBack();

    // Declared first, so that it goes last, after the bus made with it.
    std::unique_ptr<const SystemdLibrary> sd_;
    Bus bus_;
    std::string reason_;
    std::optional<uint32_t> cookie_;
    // The portal's request object, once the portal has granted the inhibition.
    std::optional<std::string> portalRequest_;
    // Last, so that it goes first.
    Poller::Watch watch_;
};

}  // namespace toolbox
