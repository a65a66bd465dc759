// The Window Manager.
#pragma once

#include "ToolboxTypes.h"
#include "QuickDraw.h"

// Creates windows, finds which part of which window a point lies in, and carries out drags, zooms
// and updates. A part code from FindWindow decides the next call: inZoomIn or inZoomOut goes to
// TrackBox and then to ZoomWindow. Drawing in answer to an update event belongs between
// BeginUpdate and EndUpdate.
typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;

// Window definitions.
enum {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    zoomDocProc = 8
};

// Where FindWindow found the point.
enum {
    // Shares the value 0 with inNoWindow, so a switch can have a case for only one of them.
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8
};

WindowRef NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, Boolean visible,
                     SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon);
void DisposeWindow(WindowRef window);

CGrafPtr GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);

void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);
void InvalWindowRect(WindowRef window, const Rect* bounds);
void DrawControls(WindowRef window);
void DrawGrowIcon(WindowRef window);

SInt16 FindWindow(Point where, WindowRef* window);
WindowRef FrontWindow();
void SelectWindow(WindowRef window);
void DragWindow(WindowRef window, Point start, const Rect* limit);
Boolean TrackBox(WindowRef window, Point start, SInt16 part);
void ZoomWindow(WindowRef window, SInt16 part, Boolean toFront);
