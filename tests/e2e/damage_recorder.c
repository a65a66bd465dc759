/* Records every rectangle the X server reports as damaged on the screen, one line each:
 *   server_ms client_us x y width height
 * server_ms is the server's timestamp of the damage, client_us the recorder's monotonic clock
 * when the report arrived. Prints "ready" on stdout once recording, and stops on SIGTERM or
 * SIGINT, or after the number of seconds given. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static volatile sig_atomic_t stopRequested = 0;

static void RequestStop(int sig)
{
    (void)sig;
    stopRequested = 1;
}

static long long MonotonicMicros(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTFILE [SECONDS]\n", argv[0]);
        return 2;
    }
    double seconds = argc > 2 ? atof(argv[2]) : 0.0;
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    /* Line by line, so that a script can watch the record grow. */
    setvbuf(out, NULL, _IOLBF, 0);
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "damage_recorder: cannot open display\n");
        return 1;
    }
    int eventBase, errorBase;
    if (!XDamageQueryExtension(dpy, &eventBase, &errorBase)) {
        fprintf(stderr, "damage_recorder: the X server has no DAMAGE extension\n");
        return 1;
    }
    /* Raw rectangles: one report per drawing operation, nothing merged by the server. */
    XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    XSync(dpy, False);
    /* The server reports the whole of a newly watched window at once, as if drawn: that is not
     * anybody's drawing, and it goes unrecorded. */
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }

    struct sigaction sa = {0};
    sa.sa_handler = RequestStop;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    printf("ready\n");
    fflush(stdout);

    long long deadline = seconds > 0 ? MonotonicMicros() + (long long)(seconds * 1e6) : 0;
    struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
    while (!stopRequested) {
        if (deadline && MonotonicMicros() >= deadline)
            break;
        if (!XPending(dpy)) {
            if (poll(&pfd, 1, 100) < 0 && errno != EINTR)
                break;
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != eventBase + XDamageNotify)
            continue;
        const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&ev;
        fprintf(out, "%lu %lld %d %d %d %d\n", (unsigned long)d->timestamp, MonotonicMicros(), d->area.x,
                d->area.y, d->area.width, d->area.height);
    }
    fclose(out);
    XCloseDisplay(dpy);
    return 0;
}
