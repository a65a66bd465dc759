#include "host/ScreenSaverInhibit.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

namespace {

constexpr ScreenSaverInhibit::Object kScreenSaver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                  "org.freedesktop.ScreenSaver"};
// The desktop portal: what sandboxed and GNOME sessions answer. Its Inhibit hands back a request
// object whose Close takes the inhibition back.
constexpr ScreenSaverInhibit::Object kPortal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             "org.freedesktop.portal.Inhibit"};
constexpr const char* kPortalRequest = "org.freedesktop.portal.Request";
constexpr uint32_t kPortalIdle = 8;

// Where sd-bus looks for the session bus, and only there: DBUS_SESSION_BUS_ADDRESS, else the
// socket $XDG_RUNTIME_DIR/bus. Without either there is nothing to connect to, and the library
// (with the compression and crypto libraries it brings) is not worth loading to be told so.
bool sessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus;
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

}  // namespace

ScreenSaverInhibit::Message ScreenSaverInhibit::newCall(const Object& to, const char* method) const {
    sd_bus_message* made = nullptr;
    if (sd_->sd_bus_message_new_method_call(bus_.get(), &made, to.service, to.path, to.interface, method) < 0)
        return nullptr;
    Message call(made, {sd_.get()});
    // A screen saver that is not running has nothing to inhibit: the bus is not to start one.
    if (sd_->sd_bus_message_set_auto_start(call.get(), 0) < 0) return nullptr;
    return call;
}

std::unique_ptr<ScreenSaverInhibit> ScreenSaverInhibit::start(std::string_view application, std::string_view reason) {
    if (!sessionBusNamed()) return nullptr;
    std::string cause;
    auto sd = SystemdLibrary::load(cause);
    if (!sd) {
        sayLine(cause + "; the screen saver is not held off");
        return nullptr;
    }
    // sd-bus has no way to launch a bus, and the connection is made without waiting for the
    // bus's answer.
    sd_bus* opened = nullptr;
    if (sd->sd_bus_open_user(&opened) < 0) return nullptr;
    std::unique_ptr<ScreenSaverInhibit> inhibit(new ScreenSaverInhibit(std::move(sd), reason));
    inhibit->bus_ = Bus(opened, {inhibit->sd_.get()});
    const SystemdLibrary& bus = *inhibit->sd_;
    const Message call = inhibit->newCall(kScreenSaver, "Inhibit");
    if (!call || bus.sd_bus_message_append(call.get(), "ss", std::string(application).c_str(), inhibit->reason_.c_str()) < 0)
        return nullptr;
    if (bus.sd_bus_call_async(inhibit->bus_.get(), nullptr, call.get(), &answered, inhibit.get(), 0) < 0)
        return nullptr;
    return inhibit;
}

std::unique_ptr<ScreenSaverInhibit> ScreenSaverInhibit::whileShowing(Poller& poller) {
    auto inhibit = start(program_invocation_short_name, "a full-screen window is showing");
    if (!inhibit) return nullptr;
    ScreenSaverInhibit& held = *inhibit;
    // The bus's descriptor is asked afresh each time: it goes when the bus does. It is read
    // only once the poll says it has something.
    held.watch_ = poller.watch({[&held] {
                                    const int fd = held.fd();
                                    return pollfd{fd, fd >= 0 ? held.events() : short(0), 0};
                                },
                                [&held](short revents) {
                                    if (revents) held.process();
                                }});
    return inhibit;
}

int ScreenSaverInhibit::answered(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto& inhibit = *static_cast<ScreenSaverInhibit*>(data);
    uint32_t cookie = 0;
    // An error for an answer (no screen saver, a timeout) leaves nothing to take back: the
    // portal is asked next.
    if (inhibit.sd_->sd_bus_message_is_method_error(reply, nullptr) || inhibit.sd_->sd_bus_message_read(reply, "u", &cookie) <= 0)
        inhibit.askPortal();
    else
        inhibit.cookie_ = cookie;
    return 0;
}

void ScreenSaverInhibit::askPortal() {
    // No parent window (the portal shows nothing for an idle inhibition), the idle flag, the
    // same one line of reason.
    const Message call = newCall(kPortal, "Inhibit");
    if (!call || sd_->sd_bus_message_append(call.get(), "sua{sv}", "", kPortalIdle, 1, "reason", "s", reason_.c_str()) < 0)
        return;
    sd_->sd_bus_call_async(bus_.get(), nullptr, call.get(), &portalAnswered, this, 0);
}

int ScreenSaverInhibit::portalAnswered(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto& inhibit = *static_cast<ScreenSaverInhibit*>(data);
    const char* request = nullptr;
    if (!inhibit.sd_->sd_bus_message_is_method_error(reply, nullptr) &&
        inhibit.sd_->sd_bus_message_read(reply, "o", &request) > 0 && request)
        inhibit.portalRequest_ = request;
    return 0;
}

ScreenSaverInhibit::~ScreenSaverInhibit() {
    process();
    if (bus_ && inhibited()) takeBack();
}

void ScreenSaverInhibit::takeBack() {
    const Object request{kPortal.service, portalRequest_ ? portalRequest_->c_str() : "", kPortalRequest};
    const Message call = cookie_ ? newCall(kScreenSaver, "UnInhibit") : newCall(request, "Close");
    if (!call || sd_->sd_bus_message_set_expect_reply(call.get(), 0) < 0 ||
        (cookie_ && sd_->sd_bus_message_append(call.get(), "u", *cookie_) < 0) ||
        sd_->sd_bus_send(bus_.get(), call.get(), nullptr) < 0)
        return;
    // The bus has answered before, so this is one write to a local socket, not a wait.
    sd_->sd_bus_flush(bus_.get());
}

int ScreenSaverInhibit::fd() const {
    const int fd = bus_ ? sd_->sd_bus_get_fd(bus_.get()) : -1;
    return fd < 0 ? -1 : fd;
}

short ScreenSaverInhibit::events() const {
    const int events = bus_ ? sd_->sd_bus_get_events(bus_.get()) : 0;
    return events < 0 ? 0 : static_cast<short>(events);
}

void ScreenSaverInhibit::process() {
    if (!bus_) return;
    int result;
    while ((result = sd_->sd_bus_process(bus_.get(), nullptr)) > 0) {
    }
    // The bus went away, and the screen saver forgets the request of a client that is gone.
    if (result < 0) {
        bus_.reset();
        cookie_.reset();
        portalRequest_.reset();
    }
}

}  // namespace toolbox
