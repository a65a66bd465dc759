/* A screen saver for the end-to-end tests: org.freedesktop.ScreenSaver on the session bus that
 * DBUS_SESSION_BUS_ADDRESS names. It prints "ready" once it owns its name, then a line for each
 * call it takes:
 *   Inhibit APPLICATION REASON
 *   Cookie N                      the cookie it answered that Inhibit with
 *   UnInhibit N
 * With the argument "portal" it is the desktop portal's Inhibit instead
 * (org.freedesktop.portal.Inhibit of org.freedesktop.portal.Desktop), and prints
 *   PortalInhibit 'WINDOW' FLAGS REASON
 *   Request PATH                  the request object it answered with
 *   Close PATH                    a request object's Close
 * Runs until it is killed. */
#include <systemd/sd-bus.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Not a count from 1: a client that made its cookie up would not match it. */
static uint32_t nextCookie;

static int Inhibit(sd_bus_message* call, void* data, sd_bus_error* error)
{
    (void)data;
    (void)error;
    const char *application, *reason;
    int r = sd_bus_message_read(call, "ss", &application, &reason);
    if (r < 0)
        return r;
    const uint32_t cookie = nextCookie++;
    printf("Inhibit %s %s\nCookie %u\n", application, reason, cookie);
    return sd_bus_reply_method_return(call, "u", cookie);
}

static int UnInhibit(sd_bus_message* call, void* data, sd_bus_error* error)
{
    (void)data;
    (void)error;
    uint32_t cookie;
    int r = sd_bus_message_read(call, "u", &cookie);
    if (r < 0)
        return r;
    printf("UnInhibit %u\n", cookie);
    return sd_bus_reply_method_return(call, "");
}

static int PortalInhibit(sd_bus_message* call, void* data, sd_bus_error* error)
{
    (void)data;
    (void)error;
    const char *window, *key, *reason = "(none)";
    uint32_t flags;
    int r = sd_bus_message_read(call, "su", &window, &flags);
    if (r < 0 || (r = sd_bus_message_enter_container(call, 'a', "{sv}")) < 0)
        return r;
    while ((r = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
        if ((r = sd_bus_message_read(call, "s", &key)) < 0)
            return r;
        if (strcmp(key, "reason") == 0)
            r = sd_bus_message_read(call, "v", "s", &reason);
        else
            r = sd_bus_message_skip(call, "v");
        if (r < 0 || (r = sd_bus_message_exit_container(call)) < 0)
            return r;
    }
    if (r < 0)
        return r;
    char request[128];
    snprintf(request, sizeof request, "/org/freedesktop/portal/desktop/request/fake/t%u", nextCookie++);
    printf("PortalInhibit '%s' %u %s\nRequest %s\n", window, flags, reason, request);
    return sd_bus_reply_method_return(call, "o", request);
}

static int Close(sd_bus_message* call, void* data, sd_bus_error* error)
{
    (void)data;
    (void)error;
    printf("Close %s\n", sd_bus_message_get_path(call));
    return sd_bus_reply_method_return(call, "");
}

static const sd_bus_vtable kPortal[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "sua{sv}", "o", PortalInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

static const sd_bus_vtable kRequest[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", Close, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

static const sd_bus_vtable kScreenSaver[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", UnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

static int Fail(const char* what, int r)
{
    fprintf(stderr, "fake_screensaver: %s: %s\n", what, strerror(-r));
    return 1;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    nextCookie = 1000u + (uint32_t)getpid() % 50000u;
    const int portal = argc > 1 && strcmp(argv[1], "portal") == 0;
    const char* name = portal ? "org.freedesktop.portal.Desktop" : "org.freedesktop.ScreenSaver";
    sd_bus* bus = NULL;
    int r = sd_bus_open_user(&bus);
    if (r < 0)
        return Fail("cannot reach the session bus", r);
    if (portal) {
        r = sd_bus_add_object_vtable(bus, NULL, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Inhibit",
                                     kPortal, NULL);
        if (r >= 0)
            r = sd_bus_add_fallback_vtable(bus, NULL, "/org/freedesktop/portal/desktop/request",
                                           "org.freedesktop.portal.Request", kRequest, NULL, NULL);
    } else {
        r = sd_bus_add_object_vtable(bus, NULL, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                     kScreenSaver, NULL);
    }
    if (r < 0)
        return Fail("cannot add the object", r);
    r = sd_bus_request_name(bus, name, 0);
    if (r < 0)
        return Fail("cannot own its name", r);
    puts("ready");
    for (;;) {
        r = sd_bus_process(bus, NULL);
        if (r < 0)
            return Fail("the bus went away", r);
        if (r == 0 && (r = sd_bus_wait(bus, UINT64_MAX)) < 0)
            return Fail("cannot wait on the bus", r);
    }
}
