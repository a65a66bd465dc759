/* Small X client questions and requests for the end-to-end tests:
 *   xprobe window PID   prints the id and geometry of PID's mapped top-level window, or fails
 *   xprobe close PID    sends PID's window the window manager's close (WM_DELETE_WINDOW)
 *   xprobe cursor       prints the current cursor image's size and its count of visible pixels;
 *                       succeeds only when none is visible
 *   xprobe watch        prints "ready", then "created ID" for each top-level window any client
 *                       creates from then on; ends on SIGTERM, once it has seen every window
 *                       created before that */
#define _GNU_SOURCE /* ppoll */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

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

/* Top-level windows are children of the root: no window manager runs on the test display. */
static Window FindWindowOf(long pid)
{
    Window root, parent, *children = NULL, found = None;
    unsigned int n;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return None;
    for (unsigned int k = 0; k < n && found == None; k++) {
        XWindowAttributes a;
        if (PidOf(children[k]) == pid && XGetWindowAttributes(dpy, children[k], &a) && a.map_state == IsViewable)
            found = children[k];
    }
    if (children)
        XFree(children);
    return found;
}

static int ShowWindow(long pid)
{
    Window w = FindWindowOf(pid);
    if (w == None)
        return 1;
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    printf("0x%lx %d %d %d %d\n", w, a.x, a.y, a.width, a.height);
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

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s window PID | close PID | cursor | watch\n", argv[0]);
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
    else if (strcmp(argv[1], "watch") == 0)
        status = WatchCreations();
    else
        fprintf(stderr, "usage: %s window PID | close PID | cursor | watch\n", argv[0]);
    XCloseDisplay(dpy);
    return status;
}
