/* Starts a full-screen animation program and measures it from outside, as the X server sees
 * it (the DAMAGE extension on the root window, raw rectangles) and as the kernel accounts it:
 *
 *   launch_probe [--seconds S] [--settle S] [--server-pid PID] [--damage-log FILE] -- PROGRAM [ARG...]
 *
 * The time from exec to the first band on screen (the first damage rectangle no wider than
 * 450 pixels and as tall as the screen); after that, once --settle seconds (1) have passed, the
 * program's and the X server's CPU ticks over --seconds seconds (20); the program's peak RSS
 * just before SIGTERM; and the time from SIGTERM to the end of the process, with its exit
 * status. Every damage rectangle goes to the log, one line each, as the damage recorder writes
 * them ("server_ms client_us x y width height"), for the frames' cadence to be worked out
 * from. The figures go to stdout, one "name value" a line. SIGINT or SIGTERM ends the program
 * started, then the probe. */
#define _GNU_SOURCE
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kBandMaxWidth = 450, kFirstBandTimeoutUs = 15000000, kExitTimeoutMs = 5000 };

typedef struct {
    double seconds, settle;
    long serverPid;
    const char* damageLog;
    char** program;
} Options;

typedef struct {
    xcb_connection_t* conn;
    uint8_t notifyEvent;
    int width, height;
} Watch;

typedef struct {
    pid_t pid;
    int pidFd;
    long long execUs; /* CLOCK_MONOTONIC, just before its exec */
} Child;

static Child gChild = {-1, -1, 0};

static long long MonotonicMicros(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

/* Ends the program started, by SIGTERM and, if that is not enough, SIGKILL. */
static void EndChild(void)
{
    if (gChild.pid <= 0)
        return;
    kill(gChild.pid, SIGTERM);
    struct pollfd p = {gChild.pidFd, POLLIN, 0};
    if (poll(&p, 1, kExitTimeoutMs) <= 0)
        kill(gChild.pid, SIGKILL);
    waitpid(gChild.pid, NULL, 0);
    gChild.pid = -1;
}

static void Fail(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    fprintf(stderr, "launch_probe: ");
    vfprintf(stderr, fmt, args);
    fprintf(stderr, "\n");
    va_end(args);
    EndChild();
    exit(1);
}

static void Usage(void)
{
    fprintf(stderr, "usage: launch_probe [--seconds S] [--settle S] [--server-pid PID] [--damage-log FILE] "
                    "-- PROGRAM [ARG...]\n");
    exit(2);
}

static Options ParseOptions(int argc, char* argv[])
{
    Options o = {20.0, 1.0, 0, NULL, NULL};
    int k = 1;
    for (; k < argc && strcmp(argv[k], "--") != 0; k += 2) {
        if (k + 1 >= argc)
            Usage();
        if (!strcmp(argv[k], "--seconds"))
            o.seconds = atof(argv[k + 1]);
        else if (!strcmp(argv[k], "--settle"))
            o.settle = atof(argv[k + 1]);
        else if (!strcmp(argv[k], "--server-pid"))
            o.serverPid = atol(argv[k + 1]);
        else if (!strcmp(argv[k], "--damage-log"))
            o.damageLog = argv[k + 1];
        else
            Usage();
    }
    if (k + 1 >= argc || o.seconds <= 0 || o.settle < 0)
        Usage();
    o.program = argv + k + 1;
    return o;
}

/* Damage on the root window, raw: one report per drawing operation, nothing merged. The
 * round trip at the end makes sure it is in force before the program starts. */
static Watch WatchScreen(void)
{
    Watch w;
    w.conn = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(w.conn))
        Fail("cannot open the display");
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(w.conn, &xcb_damage_id);
    if (!ext || !ext->present)
        Fail("the X server has no DAMAGE extension");
    w.notifyEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(w.conn, xcb_damage_query_version(w.conn, 1, 1), NULL));
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(w.conn)).data;
    w.width = root->width_in_pixels;
    w.height = root->height_in_pixels;
    xcb_damage_create(w.conn, xcb_generate_id(w.conn), root->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    free(xcb_get_input_focus_reply(w.conn, xcb_get_input_focus(w.conn), NULL));
    if (xcb_connection_has_error(w.conn))
        Fail("cannot watch the screen's damage");
    return w;
}

/* The child stamps the clock just before its exec and sends the stamp up a pipe that closes on
 * exec; an exec that fails sends its errno after it. It gets SIGTERM and SIGINT with their
 * default actions whatever the probe inherited, and dies with the probe. */
static Child Launch(char** program, const sigset_t* blocked)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) < 0)
        Fail("cannot make a pipe");
    pid_t probe = getpid();
    Child c = {fork(), -1, 0};
    if (c.pid < 0)
        Fail("cannot fork");
    if (c.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != probe)
            _exit(127);
        /* A group of its own: a Ctrl+C at the terminal goes to the script that runs the probe,
         * which ends the probe and through it the program, in order. */
        setpgid(0, 0);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        sigprocmask(SIG_UNBLOCK, blocked, NULL);
        long long now = MonotonicMicros();
        if (write(pipeFds[1], &now, sizeof now) != sizeof now)
            _exit(127);
        execvp(program[0], program);
        int err = errno;
        if (write(pipeFds[1], &err, sizeof err) != sizeof err)
            _exit(127);
        _exit(127);
    }
    close(pipeFds[1]);
    gChild = c;
    gChild.pidFd = pidfd_open(c.pid, 0);
    if (gChild.pidFd < 0)
        Fail("cannot watch the program's process");
    int err = 0;
    if (read(pipeFds[0], &gChild.execUs, sizeof gChild.execUs) != sizeof gChild.execUs ||
        read(pipeFds[0], &err, sizeof err) == sizeof err) {
        waitpid(c.pid, NULL, 0);
        gChild.pid = -1;
        Fail("cannot run the program: %s", strerror(err));
    }
    close(pipeFds[0]);
    return gChild;
}

/* utime + stime, in clock ticks, of the whole process (all its threads). */
static long long CpuTicks(long pid)
{
    char path[64], text[1024];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = fopen(path, "r");
    size_t n = f ? fread(text, 1, sizeof text - 1, f) : 0;
    if (f)
        fclose(f);
    text[n] = 0;
    /* The command name may hold spaces and parentheses; the fields resume after the last ')'.
     * utime and stime are the 14th and 15th fields, the 12th and 13th after the state. */
    char* p = strrchr(text, ')');
    if (!p)
        Fail("cannot read %s", path);
    unsigned long long utime, stime;
    if (sscanf(p + 2, "%*c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &utime, &stime) != 2)
        Fail("cannot read the CPU times in %s", path);
    return (long long)(utime + stime);
}

static long PeakRssKb(long pid)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%ld/status", pid);
    FILE* f = fopen(path, "r");
    long kb = -1;
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    if (f)
        fclose(f);
    if (kb < 0)
        Fail("cannot read VmHWM in %s", path);
    return kb;
}

static int IsBand(const Watch* w, const xcb_rectangle_t* r)
{
    return r->width <= kBandMaxWidth && r->height == w->height;
}

/* Logs what damage arrived; returns the arrival time of the first band among it, or 0. */
static long long TakeDamage(const Watch* w, FILE* log)
{
    long long firstBand = 0;
    xcb_generic_event_t* ev;
    while ((ev = xcb_poll_for_event(w->conn))) {
        long long now = MonotonicMicros();
        if ((ev->response_type & 0x7f) == w->notifyEvent) {
            const xcb_damage_notify_event_t* d = (const xcb_damage_notify_event_t*)ev;
            if (log)
                fprintf(log, "%u %lld %d %d %u %u\n", (unsigned)d->timestamp, now, d->area.x, d->area.y,
                        d->area.width, d->area.height);
            if (!firstBand && IsBand(w, &d->area))
                firstBand = now;
        }
        free(ev);
    }
    if (xcb_connection_has_error(w->conn))
        Fail("the connection to the X server broke");
    return firstBand;
}

static void PrintExitStatus(int status)
{
    if (WIFEXITED(status))
        printf("exit_status %d\n", WEXITSTATUS(status));
    else
        printf("exit_status signal-%d\n", WTERMSIG(status));
}

int main(int argc, char* argv[])
{
    Options o = ParseOptions(argc, argv);
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    sigprocmask(SIG_BLOCK, &quit, NULL);
    int quitFd = signalfd(-1, &quit, SFD_CLOEXEC);
    FILE* log = o.damageLog ? fopen(o.damageLog, "w") : NULL;
    if (o.damageLog && !log)
        Fail("cannot write %s", o.damageLog);

    Watch w = WatchScreen();
    Child c = Launch(o.program, &quit);

    /* Waiting for the first band, then letting start-up settle, then measuring. */
    enum { kWaitingForBand, kSettling, kMeasuring } phase = kWaitingForBand;
    long long firstBandUs = 0, steadyStartUs = 0, steadyEndUs = 0;
    long long clientTicks = 0, serverTicks = 0;
    struct pollfd fds[] = {{quitFd, POLLIN, 0}, {c.pidFd, POLLIN, 0}, {xcb_get_file_descriptor(w.conn), POLLIN, 0}};
    for (;;) {
        long long band = TakeDamage(&w, log);
        long long now = MonotonicMicros();
        if (phase == kWaitingForBand && band) {
            firstBandUs = band;
            steadyStartUs = band + (long long)(o.settle * 1e6);
            phase = kSettling;
        }
        if (phase == kWaitingForBand && now - c.execUs > kFirstBandTimeoutUs)
            Fail("no band reached the screen within 15 s of %s's exec", o.program[0]);
        if (phase == kSettling && now >= steadyStartUs) {
            steadyStartUs = now;
            steadyEndUs = now + (long long)(o.seconds * 1e6);
            clientTicks = -CpuTicks(c.pid);
            serverTicks = o.serverPid ? -CpuTicks(o.serverPid) : 0;
            phase = kMeasuring;
        }
        if (phase == kMeasuring && now >= steadyEndUs) {
            steadyEndUs = now;
            clientTicks += CpuTicks(c.pid);
            serverTicks += o.serverPid ? CpuTicks(o.serverPid) : 0;
            break;
        }
        long long until = phase == kWaitingForBand ? c.execUs + kFirstBandTimeoutUs
                          : phase == kSettling     ? steadyStartUs
                                                   : steadyEndUs;
        long long waitUs = until > now ? until - now : 0;
        struct timespec timeout = {waitUs / 1000000, (waitUs % 1000000) * 1000};
        if (ppoll(fds, 3, &timeout, NULL) < 0 && errno != EINTR)
            Fail("poll failed");
        if (fds[0].revents) {
            EndChild();
            return 130;
        }
        if (fds[1].revents)
            Fail("%s ended before the measurement did", o.program[0]);
    }

    long peakKb = PeakRssKb(c.pid);
    long long termUs = MonotonicMicros();
    kill(c.pid, SIGTERM);
    struct pollfd exited = {c.pidFd, POLLIN, 0};
    if (poll(&exited, 1, kExitTimeoutMs) <= 0)
        Fail("%s still runs 5 s after SIGTERM", o.program[0]);
    int status;
    waitpid(c.pid, &status, 0);
    long long exitUs = MonotonicMicros();
    gChild.pid = -1;
    TakeDamage(&w, log);
    if (log)
        fclose(log);

    printf("screen %dx%d\n", w.width, w.height);
    printf("exec_to_first_band_ms %.3f\n", (firstBandUs - c.execUs) / 1000.0);
    printf("steady_start_us %lld\nsteady_end_us %lld\n", steadyStartUs, steadyEndUs);
    printf("client_ticks %lld\nserver_ticks %lld\nticks_per_s %ld\n", clientTicks, serverTicks, sysconf(_SC_CLK_TCK));
    printf("peak_rss_kb %ld\n", peakKb);
    printf("term_to_exit_ms %.3f\n", (exitUs - termUs) / 1000.0);
    PrintExitStatus(status);
    return 0;
}
