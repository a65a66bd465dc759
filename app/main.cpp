/*
 * Covers the main screen with a black window and moves white bars across it from an event loop
 * timer, while a WaitNextEvent loop serves mouse, keys, menus and Apple events. The window must
 * exist before the timer is installed, because the timer hands its reference to the callback.
 * Window updates repaint the background; the callback paints the bars and flushes the band around
 * them. Position, direction and last band are statics of the callback, so they carry over between
 * frames. A quit Apple event ends the loop through a shared flag, whereas the menu and close box
 * exit directly.
 */
#include "main.h"



Boolean gQuitFlag = false;
WindowRef gWindow = NULL;
Rect gBounds;

static OSErr QuitAppleEventHandler(const AppleEvent* appleEvt, AppleEvent* reply, UInt32 refcon);

int main(int argc, char* argv[])
{
    (void)argc;
    (void)argv;

    Initialize();
    HideMenuBar();
    HideCursor();
    MakeWindow();
    MakeMenu();
    DrawWindow(gWindow);
    InstallTimer();
    EventLoop();
    return 0;
}

void Initialize(void)
{
    OSErr err;

    InitCursor();

    err = AEInstallEventHandler(kCoreEventClass, kAEQuitApplication,
                                NewAEEventHandlerUPP(QuitAppleEventHandler), 0, false);
    if (err != noErr)
        ExitToShell();
}

static OSErr QuitAppleEventHandler(const AppleEvent* appleEvt, AppleEvent* reply, UInt32 refcon)
{
    (void)appleEvt;
    (void)reply;
    (void)refcon;

    // The handler runs inside AEProcessAppleEvent, so EventLoop sees the flag as soon as DoEvent
    // returns and exits from there.
    gQuitFlag = true;
    return noErr;
}

void EventLoop(void)
{
    Boolean gotEvent;
    EventRecord event;

    gQuitFlag = false;

    do {
        // Timers fire inside this wait, so the long sleep does not hold up the animation.
        gotEvent = WaitNextEvent(everyEvent, &event, 32767, NULL);
        if (gotEvent)
            DoEvent(&event);
    } while (!gQuitFlag);

    ExitToShell();
}

void DoEvent(EventRecord* event)
{
    SInt16 part;
    WindowRef whichWindow;
    Rect tempRect;
    Boolean hit;
    char key;

    switch (event->what) {
    case mouseDown:
        part = FindWindow(event->where, &whichWindow);
        switch (part) {
        case inMenuBar:
            DoMenuCommand(MenuSelect(event->where));
            break;
        case inSysWindow:
            break;
        case inContent:
            if (whichWindow != FrontWindow())
                SelectWindow(whichWindow);
            break;
        case inDrag:
            GetRegionBounds(GetGrayRgn(), &tempRect);
            DragWindow(whichWindow, event->where, &tempRect);
            break;
        case inGrow:
            break;
        case inGoAway:
            DisposeWindow(whichWindow);
            ExitToShell();
            break;
        case inZoomIn:
        case inZoomOut:
            hit = TrackBox(whichWindow, event->where, part);
            if (hit) {
                // Erase at the old size, then zoom, then invalidate bounds read afresh: the size
                // has changed, and the resulting update event repaints all of it.
                SetPort(GetWindowPort(whichWindow));
                EraseRect(GetWindowPortBounds(whichWindow, &tempRect));
                ZoomWindow(whichWindow, part, true);
                InvalWindowRect(whichWindow, GetWindowPortBounds(whichWindow, &tempRect));
            }
            break;
        }
        break;
    case keyDown:
    case autoKey:
        key = (char)(event->message & charCodeMask);
        // Auto-repeat is left out so that holding a command key runs its command once.
        if (event->modifiers & cmdKey)
            if (event->what == keyDown)
                DoMenuCommand(MenuKey(key));
        break;
    case updateEvt:
        DrawWindow((WindowRef)(uintptr_t)event->message);
        break;
    case kHighLevelEvent:
        AEProcessAppleEvent(event);
        break;
    }
}

void MakeWindow(void)
{
    RGBColor blackC;

    blackC.red = 0;
    blackC.green = 0;
    blackC.blue = 0;

    gBounds = (**GetMainDevice()).gdRect;
    gWindow = NewCWindow(NULL, &gBounds, (ConstStr255Param) "\005Hello", true, plainDBox,
                         (WindowRef)-1L, true, 0);
    if (gWindow == NULL)
        ExitToShell();
    SetPort(GetWindowPort(gWindow));

    RGBBackColor(&blackC);
    EraseRect(&gBounds);
}

void DrawWindow(WindowRef window)
{
    Rect tempRect;
    GrafPtr curPort;

    GetPort(&curPort);
    SetPort(GetWindowPort(window));
    // BeginUpdate limits drawing to the area awaiting update and clears that area; without it the
    // same update event would keep coming back. The erase comes out black because MakeWindow set
    // the port's background colour.
    BeginUpdate(window);
    EraseRect(GetWindowPortBounds(window, &tempRect));
    DrawControls(window);
    DrawGrowIcon(window);
    EndUpdate(window);
    SetPort(curPort);
    QDFlushPortBuffer(GetWindowPort(window), NULL);
}

void MakeMenu(void)
{
    Handle menuBar;
    MenuRef menu;
    SInt32 response;
    OSErr err;

    menuBar = GetNewMBar(128);
    if (menuBar == NULL)
        ExitToShell();
    SetMenuBar(menuBar);

    err = Gestalt(gestaltMenuMgrAttr, &response);
    if ((err == noErr) && (response & gestaltMenuMgrAquaLayoutMask)) {
        menu = GetMenuHandle(129);
        // The higher item goes first: deleting 10 first would renumber 11 to 10.
        DeleteMenuItem(menu, 11);
        DeleteMenuItem(menu, 10);
    }

    DrawMenuBar();
}

void DoMenuCommand(SInt32 menuResult)
{
    SInt16 menuID;
    SInt16 menuItem;

    // The menu ID is in the high word and the item in the low: 0x00800001 is menu 128, item 1. A
    // result of 0, nothing chosen, matches no case and just clears the title's highlight.
    menuID = HiWord(menuResult);
    menuItem = LoWord(menuResult);

    switch (menuID) {
    case 128:
        switch (menuItem) {
        case 1:
            DoAboutBox();
            break;
        case 11:
            ExitToShell();
            break;
        }
        break;
    case 129:
        break;
    case 130:
        break;
    }

    HiliteMenu(0);
}

void DoAboutBox(void)
{
    Alert(200, NULL);
}

void InstallTimer(void)
{
    EventLoopRef mainLoop;
    EventLoopTimerUPP timerUPP;
    EventLoopTimerRef timer;

    mainLoop = GetCurrentEventLoop();
    timerUPP = NewEventLoopTimerUPP(MyTimerProc);
    // The first frame is due as soon as the event loop runs, then one every 50 ms: 15 pixels a
    // frame, about 300 a second.
    InstallEventLoopTimer(mainLoop, 0.0, 0.05, timerUPP, (void*)gWindow, &timer);
}

void MyTimerProc(EventLoopTimerRef inTimer, void* inUserData)
{
    static SInt32 i = 0;
    static SInt32 step = 15;
    static Rect prevRect = {0, 0, 0, 0};
    static RgnHandle flushRgn = NULL;
    const RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor whiteC = kWhite;
    RGBColor blackC = {0, 0, 0};
    WindowRef window = (WindowRef)inUserData;
    GrafPtr curPort;
    Rect bounds;
    Rect barRect;
    SInt32 k;
    SInt32 turn;

    (void)inTimer;

    if (flushRgn == NULL)
        flushRgn = NewRgn();

    GetPort(&curPort);
    SetPort(GetWindowPort(window));
    GetPortBounds(GetWindowPort(window), &bounds);

    /* A port that shrank under the bars leaves them past the right end of their course, off
       the screen. A port wider than 350 pixels has a turning point there, a multiple of the
       step: they are brought to it at once, moving left, and the course is the usual one from
       there. On a narrower one the course reaches no further than 15 and passes 0 in both
       directions: they are brought to 0 and keep theirs. */
    turn = ((SInt32)bounds.right - 350 + 14) / 15 * 15;
    // Adding 14 before the division rounds up to a multiple of 15: a port 640 wide gives 304 / 15
    // * 15 = 300. Bars left at 900 by a wider port restart at 300, moving left.
    if (turn > 0) {
        if (i > turn) {
            i = turn;
            if (step > 0)
                step = -step;
        }
    } else if (i > 15) {
        i = 0;
    }

    RGBForeColor(&blackC);
    // Erasing must precede drawing, since the new bars overlap the old band. On the first frame
    // the rectangle is empty and nothing is painted.
    PaintRect(&prevRect);

    SetRect(&barRect, (SInt16)i, 0, (SInt16)(i + 50), bounds.bottom);
    RGBForeColor(&whiteC);
    PaintRect(&barRect);
    for (k = 1; k <= 3; k++) {
        SetRect(&barRect, (SInt16)(i + 100 * k), 0, (SInt16)(i + 100 * k + 50), bounds.bottom);
        PaintRect(&barRect);
    }

    // The band reaches 50 pixels beyond the bars on both sides: at i = 300 it is 250 to 700, the
    // bars 300 to 650. A 15-pixel step leaves the previous bars inside it, so one flush shows both
    // erasure and new bars.
    SetRect(&prevRect, (SInt16)(i - 50), 0, (SInt16)(i + 400), bounds.bottom);
    RectRgn(flushRgn, &prevRect);
    SetPortWindowPort(window);
    QDFlushPortBuffer(GetWindowPort(window), flushRgn);
    SetPort(curPort);

    i = i + step;
    /* Turn only when moving towards the edge that was passed: a port that shrank under the
       bars leaves them past the turning point, and they must come back, not turn every
       frame. Where both are passed at once (a port of 350 pixels or less), both turn. */
    if (i >= (SInt32)bounds.right - 350 && (step > 0 || i <= 0))
        step = -step;
    // At a width of 300 the right limit is -50, so from 0 down to -45 both tests flip the step and
    // the direction stands. Only this one flips it at -60, and only the one above at 15.
    if (i <= 0 && (step < 0 || i >= (SInt32)bounds.right - 350))
        step = -step;
}
