/* The limit: barslide's animation done by the plainest X client that can do it, to show
 * what a frame costs at best. One override-redirect window over the whole screen, black,
 * without a cursor; one MIT-SHM image of the screen's size; every 50 ms on an absolute
 * schedule the previous band is painted black, the four white bars are painted, and the band
 * from i - 50 to i + 400 (clipped) is put on the screen with one ShmPutImage. The image is
 * drawn into again only once the server has said it is done reading it. SIGTERM or SIGINT
 * ends it at once with status 0.
 *   barslide_limit        (on $DISPLAY) */
#define _GNU_SOURCE
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <errno.h>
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

enum { kFrameNs = 50 * 1000 * 1000, kBars = 4, kBarWidth = 50, kBarPitch = 100 };

static void Fail(const char* what)
{
    fprintf(stderr, "barslide_limit: %s\n", what);
    exit(1);
}

typedef struct {
    xcb_connection_t* conn;
    xcb_window_t window;
    xcb_gcontext_t gc;
    xcb_shm_seg_t seg;
    uint8_t depth;
    int width, height;
    uint32_t* pixels;
    uint32_t white;
    uint8_t completionEvent;
} Screen;

typedef struct {
    int left, right; /* [left, right) */
} Span;

static Span Clip(int left, int right, int width)
{
    Span s = {left < 0 ? 0 : left, right > width ? width : right};
    if (s.right < s.left)
        s.right = s.left;
    return s;
}

/* A cursor whose mask is all clear shows nothing. A new pixmap's content is undefined, so it
 * is cleared first. */
static xcb_cursor_t MakeInvisibleCursor(xcb_connection_t* c, xcb_window_t root)
{
    xcb_pixmap_t bits = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, bits, root, 1, 1);
    xcb_gcontext_t clear = xcb_generate_id(c);
    uint32_t zero = 0;
    xcb_create_gc(c, clear, bits, XCB_GC_FOREGROUND, &zero);
    xcb_rectangle_t all = {0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, bits, clear, 1, &all);
    xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, bits, bits, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c, clear);
    xcb_free_pixmap(c, bits);
    return cursor;
}

static uint8_t BitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel;
    return 0;
}

/* The image lives in a memfd the server maps too (MIT-SHM 1.2): nothing is copied in the
 * client, and nothing is left behind in the system's SysV segments if the process dies. */
static void AttachImage(Screen* s)
{
    xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(s->conn, xcb_shm_query_version(s->conn), NULL);
    if (!v || v->major_version < 1 || (v->major_version == 1 && v->minor_version < 2))
        Fail("the X server has no MIT-SHM 1.2 (file descriptor passing)");
    free(v);
    size_t bytes = (size_t)s->width * s->height * 4;
    int fd = memfd_create("barslide_limit", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)bytes) < 0)
        Fail("cannot make the image's shared memory");
    s->pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (s->pixels == MAP_FAILED)
        Fail("cannot map the image's shared memory");
    s->seg = xcb_generate_id(s->conn);
    /* xcb closes the descriptor once it is sent; the mapping stays. */
    xcb_generic_error_t* e = xcb_request_check(s->conn, xcb_shm_attach_fd_checked(s->conn, s->seg, fd, 1));
    if (e)
        Fail("the X server refused the shared memory");
    s->completionEvent = xcb_get_extension_data(s->conn, &xcb_shm_id)->first_event + XCB_SHM_COMPLETION;
}

static void OpenScreen(Screen* s)
{
    s->conn = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(s->conn))
        Fail("cannot open the display");
    const xcb_setup_t* setup = xcb_get_setup(s->conn);
    xcb_screen_t* root = xcb_setup_roots_iterator(setup).data;
    s->width = root->width_in_pixels;
    s->height = root->height_in_pixels;
    s->depth = root->root_depth;
    s->white = root->white_pixel;
    if (BitsPerPixel(setup, s->depth) != 32)
        Fail("the screen's pixels are not 32 bits");
    AttachImage(s);

    s->window = xcb_generate_id(s->conn);
    uint32_t values[] = {root->black_pixel, 1, MakeInvisibleCursor(s->conn, root->root)};
    xcb_create_window(s->conn, XCB_COPY_FROM_PARENT, s->window, root->root, 0, 0, s->width, s->height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_CURSOR, values);
    s->gc = xcb_generate_id(s->conn);
    uint32_t noExposures = 0;
    xcb_create_gc(s->conn, s->gc, s->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    /* The server paints the black background when it maps the window: the whole black screen
     * comes before the first band, as in the program. */
    xcb_map_window(s->conn, s->window);
    xcb_flush(s->conn);
}

/* One frame at position i, into the image: the previous band black, then the four bars. */
static void DrawFrame(Screen* s, Span previous, int i)
{
    Span bars[kBars];
    for (int k = 0; k < kBars; k++)
        bars[k] = Clip(i + kBarPitch * k, i + kBarPitch * k + kBarWidth, s->width);
    for (int y = 0; y < s->height; y++) {
        uint32_t* row = s->pixels + (size_t)y * s->width;
        memset(row + previous.left, 0, (size_t)(previous.right - previous.left) * 4);
        for (int k = 0; k < kBars; k++)
            for (int x = bars[k].left; x < bars[k].right; x++)
                row[x] = s->white;
    }
}

static void PutBand(Screen* s, Span band)
{
    xcb_shm_put_image(s->conn, s->window, s->gc, s->width, s->height, band.left, 0, band.right - band.left,
                      s->height, band.left, 0, s->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, s->seg, 0);
    xcb_flush(s->conn);
}

/* Handles what the server sent; returns whether the last put's completion was among it. */
static int DrainEvents(Screen* s)
{
    int completed = 0;
    xcb_generic_event_t* ev;
    while ((ev = xcb_poll_for_event(s->conn))) {
        if (ev->response_type == 0)
            Fail("the X server reported an error");
        completed |= (ev->response_type & 0x7f) == s->completionEvent;
        free(ev);
    }
    if (xcb_connection_has_error(s->conn))
        Fail("the connection to the X server broke");
    return completed;
}

/* The frames' clock: a timer on absolute deadlines 50 ms apart from now, so no frame's
 * lateness moves the next. */
static int StartFrameClock(void)
{
    int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    struct itimerspec when = {{0, kFrameNs}, {0, 0}};
    if (fd < 0 || clock_gettime(CLOCK_MONOTONIC, &when.it_value) < 0 ||
        timerfd_settime(fd, TFD_TIMER_ABSTIME, &when, NULL) < 0)
        Fail("cannot start the frame timer");
    return fd;
}

/* SIGTERM and SIGINT arrive as a readable descriptor beside the others. */
static int CatchQuitSignals(void)
{
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    int fd = -1;
    if (sigprocmask(SIG_BLOCK, &quit, NULL) < 0 || (fd = signalfd(-1, &quit, SFD_CLOEXEC)) < 0)
        Fail("cannot catch SIGTERM and SIGINT");
    return fd;
}

int main(void)
{
    int quitFd = CatchQuitSignals();
    Screen s;
    OpenScreen(&s);
    int clockFd = StartFrameClock();

    int i = 0, step = 15;
    Span previous = {0, 0};
    int due = 0, putPending = 0;
    struct pollfd fds[] = {{quitFd, POLLIN, 0}, {clockFd, POLLIN, 0}, {xcb_get_file_descriptor(s.conn), POLLIN, 0}};
    for (;;) {
        if (DrainEvents(&s))
            putPending = 0;
        if (due && !putPending) {
            DrawFrame(&s, previous, i);
            previous = Clip(i - 50, i + 400, s.width);
            PutBand(&s, previous);
            putPending = 1;
            due = 0;
            i += step;
            if (i >= s.width - 350)
                step = -step;
            if (i <= 0)
                step = -step;
        }
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll failed");
        }
        if (fds[0].revents)
            return 0;
        if (fds[1].revents) {
            /* Deadlines missed while a put was outstanding are dropped, not caught up on. */
            uint64_t expirations;
            if (read(clockFd, &expirations, sizeof expirations) == sizeof expirations)
                due = 1;
        }
    }
}
