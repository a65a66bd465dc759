#include "host/ScreenSaverInhibit.h"

#include <string>

namespace toolbox {

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

Message newCall(sd_bus* bus, const char* method) {
    sd_bus_message* made = nullptr;
    if (sd_bus_message_new_method_call(bus, &made, kService, kPath, kInterface, method) < 0) return nullptr;
    Message call(made);
    // A screen saver that is not running has nothing to inhibit: the bus is not to start one.
    if (sd_bus_message_set_auto_start(call.get(), 0) < 0) return nullptr;
    return call;
}

}  // namespace

std::unique_ptr<ScreenSaverInhibit> ScreenSaverInhibit::start(std::string_view application, std::string_view reason) {
    // sd-bus goes only to DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus, and only connects:
    // it has no way to launch a bus. The connection is made without waiting for the bus's answer.
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) return nullptr;
    std::unique_ptr<ScreenSaverInhibit> inhibit(new ScreenSaverInhibit(Bus(opened)));
    const Message call = newCall(inhibit->bus_.get(), "Inhibit");
    if (!call || sd_bus_message_append(call.get(), "ss", std::string(application).c_str(),
                                       std::string(reason).c_str()) < 0)
        return nullptr;
    if (sd_bus_call_async(inhibit->bus_.get(), nullptr, call.get(), &answered, inhibit.get(), 0) < 0) return nullptr;
    return inhibit;
}

int ScreenSaverInhibit::answered(sd_bus_message* reply, void* inhibit, sd_bus_error*) {
    uint32_t cookie = 0;
    // An error for an answer (no screen saver, a timeout) leaves nothing to take back.
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &cookie) > 0)
        static_cast<ScreenSaverInhibit*>(inhibit)->cookie_ = cookie;
    return 0;
}

ScreenSaverInhibit::~ScreenSaverInhibit() {
    process();
    if (bus_ && cookie_) takeBack();
}

void ScreenSaverInhibit::takeBack() {
    const Message call = newCall(bus_.get(), "UnInhibit");
    if (!call || sd_bus_message_set_expect_reply(call.get(), 0) < 0 ||
        sd_bus_message_append(call.get(), "u", *cookie_) < 0 || sd_bus_send(bus_.get(), call.get(), nullptr) < 0)
        return;
    // The bus has answered before, so this is one write to a local socket, not a wait.
    sd_bus_flush(bus_.get());
}

int ScreenSaverInhibit::fd() const {
    const int fd = bus_ ? sd_bus_get_fd(bus_.get()) : -1;
    return fd < 0 ? -1 : fd;
}

short ScreenSaverInhibit::events() const {
    const int events = bus_ ? sd_bus_get_events(bus_.get()) : 0;
    return events < 0 ? 0 : static_cast<short>(events);
}

void ScreenSaverInhibit::process() {
    if (!bus_) return;
    int result;
    while ((result = sd_bus_process(bus_.get(), nullptr)) > 0) {
    }
    // The bus went away, and the screen saver forgets the request of a client that is gone.
    if (result < 0) {
        bus_.reset();
        cookie_.reset();
    }
}

}  // namespace toolbox
