// QuickDraw's calls, on the current port.
#include "QuickDraw.h"

#include "quickdraw/Cursor.h"
#include "quickdraw/RegionTable.h"
#include "state/Managers.h"
#include "windows/Compositor.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

using toolbox::Port;
using toolbox::regionTable;
using toolbox::windowManager;

namespace {

// Resolved when the port was set: no lookup.
Port* currentPort() { return windowManager().currentPort().port(); }

}  // namespace

void GetPort(GrafPtr* port) {
    if (port) *port = windowManager().currentPort().ref();
}

void SetPort(GrafPtr port) { windowManager().setCurrentPort(port); }

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    if (!bounds) return nullptr;
    // The port is looked up among the windows; one that belongs to none gives an all-zero
    // rectangle, so the caller's is not left unset.
    const toolbox::Window* window = windowManager().findByPort(port);
    *bounds = window ? window->port().bounds() : Rect{0, 0, 0, 0};
    return bounds;
}

void RGBForeColor(const RGBColor* color) {
    // Without a current port, or with a null argument, this does nothing; the other colour and
    // fill calls keep the same rule.
    if (Port* p = currentPort(); p && color) p->setForeColor(*color);
}

void RGBBackColor(const RGBColor* color) {
    if (Port* p = currentPort(); p && color) p->setBackColor(*color);
}

void PaintRect(const Rect* r) {
    if (Port* p = currentPort(); p && r) p->fill(*r, p->foreColor());
}

void EraseRect(const Rect* r) {
    if (Port* p = currentPort(); p && r) p->fill(*r, p->backColor());
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    // Rect stores top before left, so the arguments are reordered: left 10, top 20, right 110,
    // bottom 70 become {20, 10, 70, 110}, 100 wide and 50 high.
    if (r) *r = Rect{top, left, bottom, right};
}

// Edges that meet count as empty, as do crossed ones: left 10 with right 10 has no width.
Boolean EmptyRect(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

RgnHandle NewRgn() { return regionTable().make(); }

void DisposeRgn(RgnHandle rgn) { regionTable().dispose(rgn); }

void RectRgn(RgnHandle rgn, const Rect* r) {
    if (auto* region = regionTable().find(rgn); region && r) region->setRect(*r);
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    if (!bounds) return nullptr;
    const auto* region = regionTable().read(rgn);
    *bounds = region ? region->bounds() : Rect{0, 0, 0, 0};
    return bounds;
}

Boolean EmptyRgn(RgnHandle rgn) {
    const auto* region = regionTable().read(rgn);
    // A handle that cannot be read counts as empty, in line with the zero bounds GetRegionBounds
    // gives for it.
    return !region || region->empty();
}

RgnHandle GetGrayRgn() { return regionTable().gray(); }

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    toolbox::Window* window = windowManager().findByPort(port);
    if (!window) return;
    const toolbox::Region* area = region ? regionTable().read(region) : nullptr;
    // A null handle means no area was named, and flush gets null. A handle that was given but not
    // found must stop here, or it would look the same to flush.
    if (region && !area) return;
    toolbox::compositor().flush(*window, area);
}

GDHandle GetMainDevice() { return toolbox::screen().mainDevice(); }

void InitCursor() { toolbox::cursor().init(); }

void HideCursor() { toolbox::cursor().hide(); }

void ShowCursor() { toolbox::cursor().show(); }
