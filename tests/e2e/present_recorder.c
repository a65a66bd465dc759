/* Records every frame the X server's Present extension completes on a window (another
 * client's), one line each:
 *   serial msc ust mode
 * mode is 0 for a copy, 1 for a flip, 2 for a skipped frame. Prints "ready" on stdout once
 * recording, and stops on SIGTERM or SIGINT, or after the number of seconds given.
 * Usage: present_recorder WINDOW OUTFILE [SECONDS] */
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <errno.h>
#include <inttypes.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Watches another client's window over its own X connection and writes one line to the output file
   for each completed pixmap present. The loop takes events from xcb until none is left, then
   sleeps briefly in poll. The signal handler only sets this flag, which the loop tests on each
   pass, so a stop still closes the file and the connection. "ready" is printed only after the
   event selection and the handlers are in place, so a caller that waits for it may present or
   signal at once. */
static volatile sig_atomic_t stopRequested = 0;

static void RequestStop(int sig)
{
    (void)sig;
    stopRequested = 1;
}

static double Seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char* argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s WINDOW OUTFILE [SECONDS]\n", argv[0]);
        return 2;
    }
    xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
    double seconds = argc > 3 ? atof(argv[3]) : 0.0;
    FILE* out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        return 1;
    }
    /* Line buffering sends each record to the file as it is completed, so the file can be read
       while recording goes on. */
    setvbuf(out, NULL, _IOLBF, 0);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "present_recorder: cannot open the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (!present || !present->present) {
        fprintf(stderr, "present_recorder: the X server has no Present extension\n");
        return 1;
    }
    xcb_present_query_version_reply_t* version =
        xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 0), NULL);
    free(version);
    /* The checked request waits for the server's answer: a bad window is reported here, and the
       selection is in force before "ready". */
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_present_select_input_checked(c, xcb_generate_id(c), window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY));
    if (error) {
        fprintf(stderr, "present_recorder: cannot watch window 0x%x (error %d)\n", window, error->error_code);
        return 1;
    }

    struct sigaction sa = {0};
    sa.sa_handler = RequestStop;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    printf("ready\n");
    fflush(stdout);

    /* 0 stands for no deadline, which is also what a missing, unreadable or negative number of
       seconds gives. */
    double deadline = seconds > 0 ? Seconds() + seconds : 0;
    struct pollfd pfd = {xcb_get_file_descriptor(c), POLLIN, 0};
    while (!stopRequested && !(deadline && Seconds() >= deadline)) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            /* The 100 ms limit bounds how late a stop is noticed when the signal lands between the
               loop's test and the poll. EINTR is no failure, only a reason to test again. */
            if (poll(&pfd, 1, 100) < 0 && errno != EINTR)
                break;
            continue;
        }
        const xcb_present_complete_notify_event_t* done = (const xcb_present_complete_notify_event_t*)event;
        /* Extension events share one response type, so the opcode and event type must match too;
           the kind leaves out completions that carried no pixmap. */
        if (event->response_type == XCB_GE_GENERIC && done->extension == present->major_opcode &&
            done->event_type == XCB_PRESENT_COMPLETE_NOTIFY && done->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP)
            fprintf(out, "%" PRIu32 " %" PRIu64 " %" PRIu64 " %u\n", done->serial, done->msc, done->ust, done->mode);
        free(event);
    }
    fclose(out);
    xcb_disconnect(c);
    return 0;
}
