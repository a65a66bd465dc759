/* The floor: barslide's animation as the X server's own fills. One override-redirect window
 * over the screen, black; every 50 ms on an absolute schedule the columns the bars leave are
 * filled black and those they take white, one PolyFillRectangle of four rectangles per
 * colour, a GC per colour. No pixels leave the client. SIGTERM or SIGINT ends it with 0.
 *   barslide_fills        (on $DISPLAY) */
#define _GNU_SOURCE
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

static void Fail(const char* what) { fprintf(stderr, "barslide_fills: %s\n", what), exit(1); }

/* The columns [left, right), clipped to the screen, at full height (maybe none). */
static xcb_rectangle_t Columns(int left, int right, int width, int height)
{
    left = left < 0 ? 0 : left, right = right > width ? width : right;
    return (xcb_rectangle_t){(int16_t)left, 0, (uint16_t)(right > left ? right - left : 0), (uint16_t)height};
}

int main(void)
{
    sigset_t quit;
    sigemptyset(&quit), sigaddset(&quit, SIGTERM), sigaddset(&quit, SIGINT);
    sigprocmask(SIG_BLOCK, &quit, NULL);
    int quitFd = signalfd(-1, &quit, SFD_CLOEXEC), clockFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (quitFd < 0 || clockFd < 0 || xcb_connection_has_error(c))
        Fail("cannot open the display, the timer or the signals");
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int width = root->width_in_pixels, height = root->height_in_pixels;
    xcb_window_t window = xcb_generate_id(c);
    uint32_t attributes[] = {root->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root->root, 0, 0, (uint16_t)width, (uint16_t)height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      attributes);
    xcb_gcontext_t gc[2] = {xcb_generate_id(c), xcb_generate_id(c)}; /* black, white */
    uint32_t black[] = {root->black_pixel, 0}, white[] = {root->white_pixel, 0};
    xcb_create_gc(c, gc[0], window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, black);
    xcb_create_gc(c, gc[1], window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, white);
    xcb_map_window(c, window);
    xcb_flush(c);

    struct itimerspec when = {{0, 50 * 1000 * 1000}, {0, 0}};
    clock_gettime(CLOCK_MONOTONIC, &when.it_value);
    timerfd_settime(clockFd, TFD_TIMER_ABSTIME, &when, NULL);
    struct pollfd fds[] = {{quitFd, POLLIN, 0}, {clockFd, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    int i = 0, step = 15, previous = -1;
    for (;;) {
        if (poll(fds, 3, -1) < 0 || fds[0].revents)
            return fds[0].revents ? 0 : 1;
        for (xcb_generic_event_t* e; (e = xcb_poll_for_event(c)); free(e))
            if (e->response_type == 0)
                Fail("the X server reported an error");
        if (xcb_connection_has_error(c))
            Fail("the connection to the X server broke");
        uint64_t expirations;
        if (!fds[1].revents || read(clockFd, &expirations, sizeof expirations) != sizeof expirations)
            continue;
        /* Of each bar, what the old one covered and the new one does not, and the reverse. */
        xcb_rectangle_t left[4], taken[4];
        for (int k = 0; k < 4; k++) {
            const int p = previous + 100 * k, n = i + 100 * k;
            if (previous < 0)
                left[k] = Columns(0, 0, width, height), taken[k] = Columns(n, n + 50, width, height);
            else if (n > p)
                left[k] = Columns(p, n, width, height), taken[k] = Columns(p + 50, n + 50, width, height);
            else
                left[k] = Columns(n + 50, p + 50, width, height), taken[k] = Columns(n, p, width, height);
        }
        if (previous >= 0)
            xcb_poly_fill_rectangle(c, window, gc[0], 4, left);
        xcb_poly_fill_rectangle(c, window, gc[1], 4, taken);
        xcb_flush(c);
        previous = i;
        i += step;
        if (i >= width - 350 || i <= 0)
            step = -step;
    }
}
