/* The plainest Wayland client of barslide's animation, to measure the Wayland host against:
 * one full-screen xdg_toplevel, two wl_shm buffers (x8r8g8b8, black when made); every 50 ms on
 * an absolute schedule (a timerfd) the buffer the compositor has released is brought up to
 * date from the frame it last held, by filling only the columns that differ, then attached
 * with the 8 strips the frame changes as its damage. A frame whose buffers are both held is
 * left out. SIGTERM or SIGINT ends it with status 0. --feedback asks presentation-time's
 * feedback of each commit and reads nothing from it, so that a protocol log (WAYLAND_DEBUG)
 * shows the refreshes its frames reached, beside barslide's; without it, nothing more is sent.
 *   barslide_wl_min [--feedback]      (on $WAYLAND_DISPLAY) */
#define _GNU_SOURCE
#include <wayland-client.h>

#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include "presentation-time-client-protocol.h"
#include "xdg-shell-client-protocol.h"

enum { kBars = 4, kBarWidth = 50, kBarPitch = 100, kNone = -1000 };

static void Fail(const char* what)
{
    fprintf(stderr, "barslide_wl_min: %s\n", what);
    exit(1);
}

typedef struct {
    struct wl_buffer* buffer;
    uint32_t* pixels;
    int held; /* by the compositor, until its release */
    int shows; /* the bars' position it holds, or kNone */
} Buffer;

typedef struct {
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct xdg_wm_base* wm;
    struct wp_presentation* presentation;
    int width, height, configured;
} Globals;

static void Global(void* data, struct wl_registry* r, uint32_t name, const char* interface, uint32_t version)
{
    Globals* g = data;
    (void)version;
    if (!strcmp(interface, wl_compositor_interface.name))
        g->compositor = wl_registry_bind(r, name, &wl_compositor_interface, 4);
    else if (!strcmp(interface, wl_shm_interface.name))
        g->shm = wl_registry_bind(r, name, &wl_shm_interface, 1);
    else if (!strcmp(interface, xdg_wm_base_interface.name))
        g->wm = wl_registry_bind(r, name, &xdg_wm_base_interface, 1);
    else if (!strcmp(interface, wp_presentation_interface.name))
        g->presentation = wl_registry_bind(r, name, &wp_presentation_interface, 1);
}
static void GlobalGone(void* data, struct wl_registry* r, uint32_t name) { (void)data, (void)r, (void)name; }
static const struct wl_registry_listener kRegistry = {Global, GlobalGone};

static void Ping(void* data, struct xdg_wm_base* wm, uint32_t serial) { (void)data, xdg_wm_base_pong(wm, serial); }
static const struct xdg_wm_base_listener kWm = {Ping};

static void SurfaceConfigure(void* data, struct xdg_surface* s, uint32_t serial)
{
    ((Globals*)data)->configured = 1;
    xdg_surface_ack_configure(s, serial);
}
static const struct xdg_surface_listener kSurface = {SurfaceConfigure};

static void ToplevelConfigure(void* data, struct xdg_toplevel* t, int32_t w, int32_t h, struct wl_array* states)
{
    Globals* g = data;
    (void)t, (void)states;
    if (w > 0 && h > 0)
        g->width = w, g->height = h;
}
static void ToplevelClose(void* data, struct xdg_toplevel* t) { (void)data, (void)t, exit(0); }
/* Neither is sent at the version bound. */
static void ToplevelBounds(void* data, struct xdg_toplevel* t, int32_t w, int32_t h) { (void)data, (void)t, (void)w, (void)h; }
static void ToplevelCapabilities(void* data, struct xdg_toplevel* t, struct wl_array* c) { (void)data, (void)t, (void)c; }
static const struct xdg_toplevel_listener kToplevel = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                       ToplevelCapabilities};

static void SyncOutput(void* data, struct wp_presentation_feedback* f, struct wl_output* o) { (void)data, (void)f, (void)o; }
static void Presented(void* data, struct wp_presentation_feedback* f, uint32_t sh, uint32_t sl, uint32_t ns,
                      uint32_t refresh, uint32_t qh, uint32_t ql, uint32_t flags)
{
    (void)data, (void)sh, (void)sl, (void)ns, (void)refresh, (void)qh, (void)ql, (void)flags;
    wp_presentation_feedback_destroy(f);
}
static void Discarded(void* data, struct wp_presentation_feedback* f) { (void)data, wp_presentation_feedback_destroy(f); }
static const struct wp_presentation_feedback_listener kFeedback = {SyncOutput, Presented, Discarded};

static void Release(void* data, struct wl_buffer* b) { (void)b, ((Buffer*)data)->held = 0; }
static const struct wl_buffer_listener kBuffer = {Release};

/* Columns [left, right) of every row, clipped to the buffer. */
static void Fill(Buffer* b, int width, int height, int left, int right, uint32_t pixel)
{
    left = left < 0 ? 0 : left, right = right > width ? width : right;
    for (int y = 0; y < height && left < right; y++)
        for (uint32_t *p = b->pixels + (size_t)y * width + left, *end = p + (right - left); p < end; p++)
            *p = pixel;
}

/* What of each old bar the new one does not cover goes black, then what of each new bar the
 * old one did not cover goes white: painted in that order, the result is the new frame
 * however far apart the two are. */
static void Update(Buffer* b, int width, int height, int i)
{
    for (int k = 0; k < kBars; k++) {
        const int o = b->shows + kBarPitch * k, n = i + kBarPitch * k;
        if (b->shows == kNone)
            continue;
        if (o < n)
            Fill(b, width, height, o, n < o + kBarWidth ? n : o + kBarWidth, 0xFF000000u);
        else if (o > n)
            Fill(b, width, height, n + kBarWidth > o ? n + kBarWidth : o, o + kBarWidth, 0xFF000000u);
    }
    for (int k = 0; k < kBars; k++) {
        const int o = b->shows + kBarPitch * k, n = i + kBarPitch * k;
        if (b->shows == kNone || n + kBarWidth <= o || n >= o + kBarWidth)
            Fill(b, width, height, n, n + kBarWidth, 0xFFFFFFFFu);
        else if (n < o)
            Fill(b, width, height, n, o, 0xFFFFFFFFu);
        else if (n > o)
            Fill(b, width, height, o + kBarWidth, n + kBarWidth, 0xFFFFFFFFu);
    }
    b->shows = i;
}

static void Damage(struct wl_surface* s, int width, int height, int left, int right)
{
    left = left < 0 ? 0 : left, right = right > width ? width : right;
    if (left < right)
        wl_surface_damage_buffer(s, left, 0, right - left, height);
}

int main(int argc, char** argv)
{
    const int feedback = argc > 1 && !strcmp(argv[1], "--feedback");
    sigset_t quit;
    sigemptyset(&quit), sigaddset(&quit, SIGTERM), sigaddset(&quit, SIGINT);
    sigprocmask(SIG_BLOCK, &quit, NULL);
    int quitFd = signalfd(-1, &quit, SFD_CLOEXEC), clockFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    struct wl_display* display = wl_display_connect(NULL);
    if (quitFd < 0 || clockFd < 0 || !display)
        Fail("cannot reach the compositor, the timer or the signals");
    Globals g = {0};
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.compositor || !g.shm || !g.wm)
        Fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
    xdg_wm_base_add_listener(g.wm, &kWm, NULL);
    struct wl_surface* surface = wl_compositor_create_surface(g.compositor);
    struct xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(g.wm, surface);
    xdg_surface_add_listener(xdgSurface, &kSurface, &g);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &g);
    xdg_toplevel_set_fullscreen(toplevel, NULL);
    wl_surface_commit(surface);
    while (!g.configured)
        if (wl_display_dispatch(display) < 0)
            Fail("the compositor went away");
    if (!g.width || !g.height)
        Fail("the compositor gave no full-screen size");

    const int width = g.width, height = g.height;
    const size_t bytes = (size_t)width * height * 4;
    int fd = memfd_create("barslide_wl_min", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)(2 * bytes)) < 0)
        Fail("cannot make the buffers' memory");
    uint8_t* memory = mmap(NULL, 2 * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        Fail("cannot map the buffers' memory");
    struct wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, (int32_t)(2 * bytes));
    Buffer buffers[2];
    for (int k = 0; k < 2; k++) {
        buffers[k] = (Buffer){wl_shm_pool_create_buffer(pool, (int32_t)(k * bytes), width, height, width * 4,
                                                        WL_SHM_FORMAT_XRGB8888),
                              (uint32_t*)(memory + k * bytes), 0, kNone};
        wl_buffer_add_listener(buffers[k].buffer, &kBuffer, &buffers[k]);
    }

    struct itimerspec when = {{0, 50 * 1000 * 1000}, {0, 0}};
    clock_gettime(CLOCK_MONOTONIC, &when.it_value);
    timerfd_settime(clockFd, TFD_TIMER_ABSTIME, &when, NULL);
    struct pollfd fds[] = {{quitFd, POLLIN, 0}, {clockFd, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    int i = 0, step = 15, shown = kNone;
    for (;;) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        if (poll(fds, 3, -1) < 0) {
            wl_display_cancel_read(display);
            continue;
        }
        if (fds[2].revents & POLLIN) {
            if (wl_display_read_events(display) < 0)
                Fail("the compositor went away");
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0)
            Fail("the compositor went away");
        if (fds[0].revents)
            return 0;
        uint64_t expirations;
        if (!fds[1].revents || read(clockFd, &expirations, sizeof expirations) != sizeof expirations)
            continue;
        Buffer* b = !buffers[0].held ? &buffers[0] : !buffers[1].held ? &buffers[1] : NULL;
        if (!b)
            continue;
        Update(b, width, height, i);
        wl_surface_attach(surface, b->buffer, 0, 0);
        /* Damage tells what changed since the frame shown: the strips between its bars and these. */
        for (int k = 0; k < kBars; k++) {
            const int o = shown + kBarPitch * k, n = i + kBarPitch * k;
            if (shown == kNone || o + kBarWidth <= n || n + kBarWidth <= o) {
                if (shown != kNone)
                    Damage(surface, width, height, o, o + kBarWidth);
                Damage(surface, width, height, n, n + kBarWidth);
            } else {
                Damage(surface, width, height, o < n ? o : n, o < n ? n : o);
                Damage(surface, width, height, (o < n ? o : n) + kBarWidth, (o < n ? n : o) + kBarWidth);
            }
        }
        if (feedback && g.presentation)
            wp_presentation_feedback_add_listener(wp_presentation_feedback(g.presentation, surface), &kFeedback, NULL);
        wl_surface_commit(surface);
        b->held = 1;
        shown = i;
        i += step;
        if (i >= width - 350 || i <= 0)
            step = -step;
    }
}
