// QuickDraw's calls, on the current port.
#include "QuickDraw.h"

#include "core/Toolbox.h"

using toolbox::Port;
using toolbox::Toolbox;

namespace {

// Ports are reached through their windows and looked up afresh at each call, so a reference that
// matches no window gives null and the drawing calls below do nothing.
Port* portOf(GrafPtr port) {
    auto& tb = Toolbox::get();
    auto* window = tb.windows.findByPort(port);
    return window ? &window->port() : nullptr;
}

Port* currentPort() { return portOf(Toolbox::get().currentPort); }

}  // namespace

void GetPort(GrafPtr* port) {
    if (port) *port = Toolbox::get().currentPort;
}

// Stored without a check; whether it names a port is found out when a call uses it.
void SetPort(GrafPtr port) { Toolbox::get().currentPort = port; }

// An unknown port gives an empty rectangle, not null; null comes back only when `bounds` itself is
// null.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    if (!bounds) return nullptr;
    const Port* p = portOf(port);
    *bounds = p ? p->bounds() : Rect{0, 0, 0, 0};
    return bounds;
}

void RGBForeColor(const RGBColor* color) {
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
    // The arguments start with left, but Rect starts with top: SetRect(&r, 10, 20, 110, 70) stores
    // {20, 10, 70, 110}.
    if (r) *r = Rect{top, left, bottom, right};
}

// Null counts as empty, and so does a rectangle whose edges meet or are swapped.
Boolean EmptyRect(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

RgnHandle NewRgn() { return Toolbox::get().regions.make(); }

void DisposeRgn(RgnHandle rgn) { Toolbox::get().regions.dispose(rgn); }

void RectRgn(RgnHandle rgn, const Rect* r) {
    // The region is fetched with find because it is changed here; the calls that just look at one
    // use read.
    if (auto* region = Toolbox::get().regions.find(rgn); region && r) region->setRect(*r);
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    if (!bounds) return nullptr;
    const auto* region = Toolbox::get().regions.read(rgn);
    *bounds = region ? region->bounds() : Rect{0, 0, 0, 0};
    return bounds;
}

// A handle that names no region counts as empty, in line with the empty bounds GetRegionBounds
// gives for it.
Boolean EmptyRgn(RgnHandle rgn) {
    const auto* region = Toolbox::get().regions.read(rgn);
    return !region || region->empty();
}

RgnHandle GetGrayRgn() { return Toolbox::get().regions.gray(); }

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    auto& tb = Toolbox::get();
    auto* window = tb.windows.findByPort(port);
    if (!window) return;
    const toolbox::Region* area = region ? tb.regions.read(region) : nullptr;
    // Keeps a bad handle apart from a null one: null goes on to the compositor as no area, while a
    // handle that names no region must stop here or it would look the same.
    if (region && !area) return;
    tb.compositor.flush(*window, area);
}

GDHandle GetMainDevice() { return Toolbox::get().screen.mainDevice(); }

void InitCursor() {
    auto& tb = Toolbox::get();
    tb.cursor.init(tb.host());
}

void HideCursor() {
    auto& tb = Toolbox::get();
    tb.cursor.hide(tb.host());
}

void ShowCursor() {
    auto& tb = Toolbox::get();
    tb.cursor.show(tb.host());
}
