/* A screen saver for the end-to-end tests: org.freedesktop.ScreenSaver on the session bus that
 * DBUS_SESSION_BUS_ADDRESS names. It prints "ready" once it owns its name, then a line for each
 * call it takes:
 *   Inhibit APPLICATION REASON
 *   Cookie N                      the cookie it answered that Inhibit with
 *   UnInhibit N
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

int main(void)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    nextCookie = 1000u + (uint32_t)getpid() % 50000u;
    sd_bus* bus = NULL;
    int r = sd_bus_open_user(&bus);
    if (r < 0)
        return Fail("cannot reach the session bus", r);
    r = sd_bus_add_object_vtable(bus, NULL, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                 kScreenSaver, NULL);
    if (r < 0)
        return Fail("cannot add the object", r);
    r = sd_bus_request_name(bus, "org.freedesktop.ScreenSaver", 0);
    if (r < 0)
        return Fail("cannot own org.freedesktop.ScreenSaver", r);
    puts("ready");
    for (;;) {
        r = sd_bus_process(bus, NULL);
        if (r < 0)
            return Fail("the bus went away", r);
        if (r == 0 && (r = sd_bus_wait(bus, UINT64_MAX)) < 0)
            return Fail("cannot wait on the bus", r);
    }
}
