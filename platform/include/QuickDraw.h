// Ports, colours, rectangles, regions, buffer flushing, the screen and the cursor.
#pragma once

#include "ToolboxTypes.h"

// Draws into a current port: the paint and erase calls name no port, so SetPort has to come before
// them. Ports and regions are opaque, and a region made by NewRgn is given back through
// DisposeRgn.
typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef struct OpaqueRgnHandle* RgnHandle;

struct GDevice {
    Rect gdRect;
};
typedef GDevice* GDPtr;
// A pointer to a pointer, so the screen's rectangle is read as (**device).gdRect.
typedef GDPtr* GDHandle;

void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
Boolean EmptyRect(const Rect* r);

RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* r);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean EmptyRgn(RgnHandle rgn);
RgnHandle GetGrayRgn();

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

GDHandle GetMainDevice();

void InitCursor();
void HideCursor();
void ShowCursor();
