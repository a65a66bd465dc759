/* Small X client questions and requests for the end-to-end tests:
 *   xprobe window PID    prints the id and the geometry on the screen of PID's mapped window,
 *                        or fails
 *   xprobe close PID     sends PID's window the window manager's close (WM_DELETE_WINDOW)
 *   xprobe cursor        prints the current cursor image's size and its count of visible pixels;
 *                        succeeds only when none is visible
 *   xprobe mapped-cursor prints "ready", waits for a window to be mapped on the root, then at
 *                        once prints its id and, as `cursor` does, the cursor it shows
 *   xprobe keys CODE...  presses the keys of these keycodes in order through XTEST, then lets
 *                        them go in the reverse order
 *   xprobe group N       locks the keyboard's layout group N (from 0), prints the locked group
 *                        it reads back and succeeds when that is N
 *   xprobe saver         prints the screen saver's state: on, off or disabled
 *   xprobe watch         prints "ready", then "created ID" for each top-level window any client
 *                        creates from then on; ends on SIGTERM, once it has seen every window
 *                        created before that
 *   xprobe host W H      makes and maps a W x H window at (0, 0), grey, as a screen saver makes
 *                        one for a hack, and prints its id; then obeys lines on stdin: "resize W H"
 *                        and "destroy", each answered "done" once the server has done it
 *   xprobe host W H input-only   the same with an InputOnly window, which has no pixels */
#define _GNU_SOURCE /* ppoll */

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <poll.h>
#include <signal.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Display* dpy;

static long PidOf(Window w)
{
    Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        pid = *(long*)data;
    if (data)
        XFree(data);
    return pid;
}

/* Searched for below the root at any depth: a window manager puts top-level windows in frames. */
static Window FindWindowBelow(Window parent, long pid)
{
    Window root, grandparent, *children = NULL, found = None;
    unsigned int n;
    if (!XQueryTree(dpy, parent, &root, &grandparent, &children, &n))
        return None;
    for (unsigned int k = 0; k < n && found == None; k++) {
        XWindowAttributes a;
        if (PidOf(children[k]) == pid && XGetWindowAttributes(dpy, children[k], &a) && a.map_state == IsViewable)
            found = children[k];
        else
            found = FindWindowBelow(children[k], pid);
    }
    if (children)
        XFree(children);
    return found;
}

static Window FindWindowOf(long pid) { return FindWindowBelow(DefaultRootWindow(dpy), pid); }

static int ShowWindow(long pid)
{
    Window w = FindWindowOf(pid), child;
    if (w == None)
        return 1;
    XWindowAttributes a;
    int x, y;
    XGetWindowAttributes(dpy, w, &a);
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    printf("0x%lx %d %d %d %d\n", w, x, y, a.width, a.height);
    return 0;
}

static int SendClose(long pid)
{
    Window w = FindWindowOf(pid);
    if (w == None) {
        fprintf(stderr, "xprobe: no mapped window of process %ld\n", pid);
        return 1;
    }
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* offered = NULL;
    int count = 0, takesDelete = 0;
    if (XGetWMProtocols(dpy, w, &offered, &count))
        for (int k = 0; k < count; k++)
            takesDelete |= offered[k] == deleteWindow;
    if (offered)
        XFree(offered);
    if (!takesDelete) {
        fprintf(stderr, "xprobe: window 0x%lx does not take WM_DELETE_WINDOW\n", w);
        return 1;
    }
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)deleteWindow;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XSync(dpy, False);
    return 0;
}

static int ShowCursor(void)
{
    int eventBase, errorBase;
    if (!XFixesQueryExtension(dpy, &eventBase, &errorBase)) {
        fprintf(stderr, "xprobe: the X server has no XFIXES extension\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(dpy);
    if (!image) {
        fprintf(stderr, "xprobe: no cursor image\n");
        return 2;
    }
    unsigned long visible = 0, total = (unsigned long)image->width * image->height;
    for (unsigned long k = 0; k < total; k++)
        visible += (image->pixels[k] >> 24) != 0;
    printf("%ux%u %lu\n", image->width, image->height, visible);
    XFree(image);
    return visible == 0 ? 0 : 1;
}

/* Asked the moment the map is reported, before the window's owner can have done much more. */
static int ShowMappedCursor(void)
{
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    printf("ready\n");
    fflush(stdout);
    XEvent ev;
    do
        XNextEvent(dpy, &ev);
    while (ev.type != MapNotify);
    printf("0x%lx ", ev.xmap.window);
    return ShowCursor();
}

static int PressKeys(int count, char* codes[])
{
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        fprintf(stderr, "xprobe: the X server has no XTEST extension\n");
        return 2;
    }
    for (int k = 0; k < count; k++)
        XTestFakeKeyEvent(dpy, (unsigned)atoi(codes[k]), True, CurrentTime);
    for (int k = count - 1; k >= 0; k--)
        XTestFakeKeyEvent(dpy, (unsigned)atoi(codes[k]), False, CurrentTime);
    XSync(dpy, False);
    return 0;
}

static int LockGroup(unsigned group)
{
    XkbStateRec state;
    if (!XkbLockGroup(dpy, XkbUseCoreKbd, group) || XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) {
        fprintf(stderr, "xprobe: could not lock group %u\n", group);
        return 2;
    }
    printf("%u\n", state.locked_group);
    return state.locked_group == group ? 0 : 1;
}

static int ShowSaver(void)
{
    int eventBase, errorBase;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!XScreenSaverQueryExtension(dpy, &eventBase, &errorBase) || !info ||
        !XScreenSaverQueryInfo(dpy, DefaultRootWindow(dpy), info)) {
        fprintf(stderr, "xprobe: the X server has no MIT-SCREEN-SAVER extension\n");
        return 2;
    }
    printf("%s\n", info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled");
    XFree(info);
    return 0;
}

static void PrintCreated(void)
{
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == CreateNotify)
            printf("created 0x%lx\n", ev.xcreatewindow.window);
    }
    fflush(stdout);
}

static volatile sig_atomic_t endWatch;

static void EndWatch(int signal)
{
    (void)signal;
    endWatch = 1;
}

static int WatchCreations(void)
{
    /* SIGTERM stays blocked but inside ppoll, so that it cannot come between test and wait. */
    sigset_t blocked, waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    sigdelset(&waiting, SIGTERM);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = EndWatch;
    sigaction(SIGTERM, &action, NULL);

    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False); /* from here on the server reports every creation */
    printf("ready\n");
    fflush(stdout);
    struct pollfd connection = {ConnectionNumber(dpy), POLLIN, 0};
    while (!endWatch) {
        PrintCreated();
        ppoll(&connection, 1, NULL, &waiting);
    }
    /* The reply to the sync comes after every event the server sent before it. */
    XSync(dpy, False);
    PrintCreated();
    return 0;
}

static int HostWindow(unsigned width, unsigned height, int inputOnly)
{
    XSetWindowAttributes attributes;
    attributes.background_pixel = 0x808080;
    attributes.override_redirect = True;
    /* An InputOnly window has no depth and no background. */
    Window w = inputOnly ? XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, width, height, 0, 0, InputOnly,
                                         CopyFromParent, CWOverrideRedirect, &attributes)
                         : XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, width, height, 0, 24, InputOutput,
                                         DefaultVisual(dpy, DefaultScreen(dpy)), CWBackPixel | CWOverrideRedirect,
                                         &attributes);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    printf("0x%lx\n", w);
    fflush(stdout);
    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        if (sscanf(line, "resize %u %u", &width, &height) == 2)
            XResizeWindow(dpy, w, width, height);
        else if (strcmp(line, "destroy\n") == 0)
            XDestroyWindow(dpy, w);
        else
            return 2;
        XSync(dpy, False);
        printf("done\n");
        fflush(stdout);
    }
    return 0;
}

static const char usage[] =
    "usage: %s window PID | close PID | cursor | mapped-cursor | keys CODE... | group N | saver | watch | host W H [input-only]\n";

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, usage, argv[0]);
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xprobe: cannot open display\n");
        return 2;
    }
    int status = 2;
    if (strcmp(argv[1], "window") == 0 && argc == 3)
        status = ShowWindow(atol(argv[2]));
    else if (strcmp(argv[1], "close") == 0 && argc == 3)
        status = SendClose(atol(argv[2]));
    else if (strcmp(argv[1], "cursor") == 0)
        status = ShowCursor();
    else if (strcmp(argv[1], "mapped-cursor") == 0)
        status = ShowMappedCursor();
    else if (strcmp(argv[1], "keys") == 0 && argc > 2)
        status = PressKeys(argc - 2, argv + 2);
    else if (strcmp(argv[1], "group") == 0 && argc == 3)
        status = LockGroup((unsigned)atoi(argv[2]));
    else if (strcmp(argv[1], "saver") == 0)
        status = ShowSaver();
    else if (strcmp(argv[1], "watch") == 0)
        status = WatchCreations();
    else if (strcmp(argv[1], "host") == 0 && (argc == 4 || (argc == 5 && strcmp(argv[4], "input-only") == 0)))
        status = HostWindow((unsigned)atoi(argv[2]), (unsigned)atoi(argv[3]), argc == 5);
    else
        fprintf(stderr, usage, argv[0]);
    XCloseDisplay(dpy);
    return status;
}
