// Keeps the session's screen saver from starting while the program runs, by asking it over the
// session bus (org.freedesktop.ScreenSaver), for as long as this object lives. Without a
// session bus, or without a screen saver on it, it does nothing and says nothing. The bus
// library is loaded only when there is a bus to speak to.
#pragma once

#include "host/SystemdLibrary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace toolbox {

class ScreenSaverInhibit {
public:
    // Connects and sends the request without waiting for anything; null when no session bus is
    // reachable, and then the bus library is not loaded either. Never starts a bus, a screen
    // saver or any other process.
    static std::unique_ptr<ScreenSaverInhibit> start(std::string_view application, std::string_view reason);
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
    // Whether the screen saver has granted the request.
    bool inhibited() const { return cookie_.has_value(); }

private:
    // Closed without flushing: what is still queued then is not worth waiting for at exit.
    using Bus = std::unique_ptr<sd_bus, ReleaseThrough<SystemdLibrary, &SystemdLibrary::sd_bus_close_unref>>;
    using Message = std::unique_ptr<sd_bus_message, ReleaseThrough<SystemdLibrary, &SystemdLibrary::sd_bus_message_unref>>;

    explicit ScreenSaverInhibit(std::unique_ptr<const SystemdLibrary> sd) : sd_(std::move(sd)) {}
    static int answered(sd_bus_message* reply, void* inhibit, sd_bus_error* error);
    Message newCall(const char* method) const;
    void takeBack();

    // Declared first, so that it goes last, after the bus made with it.
    std::unique_ptr<const SystemdLibrary> sd_;
    Bus bus_;
    std::optional<uint32_t> cookie_;
};

}  // namespace toolbox
