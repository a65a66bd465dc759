// Keeps the session's screen saver from starting while the program runs, by asking it over the
// session bus (org.freedesktop.ScreenSaver), for as long as this object lives. Without a
// session bus, or without a screen saver on it, it does nothing and says nothing.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace toolbox {

class ScreenSaverInhibit {
public:
    // Connects and sends the request without waiting for anything; null when no session bus is
    // reachable. Never starts a bus, a screen saver or any other process.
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
    struct BusClose {
        void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
    };
    using Bus = std::unique_ptr<sd_bus, BusClose>;

    explicit ScreenSaverInhibit(Bus bus) : bus_(std::move(bus)) {}
    static int answered(sd_bus_message* reply, void* inhibit, sd_bus_error* error);
    void takeBack();

    Bus bus_;
    std::optional<uint32_t> cookie_;
};

}  // namespace toolbox
