// The Window Manager's calls.
#include "Windows.h"

#include <new>
#include <string>

#include "events/EventLoop.h"
#include "menus/MenuManager.h"
#include "quickdraw/Box.h"
#include "state/Managers.h"
#include "windows/Compositor.h"
#include "windows/WindowDrag.h"
#include "windows/WindowFrame.h"
#include "windows/WindowManager.h"

using toolbox::Region;
using toolbox::Window;
using toolbox::windowManager;

namespace {

// Turns window references into Window objects and applies the Window Manager's calls to them. A
// reference that finds no window makes a call do nothing or return an empty answer. Dragging and
// box tracking run loops of their own, taking mouse input until the button is released.
Window* windowOf(WindowRef ref) { return windowManager().find(ref); }

// A marker, not a window: it is only compared with, never looked up.
const WindowRef kInFront = reinterpret_cast<WindowRef>(-1L);

// The first byte is the length, so 3, 'a', 'b', 'c' gives "abc"; a null title gives an empty
// string.
std::string fromPascal(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : ""; }

}  // namespace

WindowRef NewCWindow(void*, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowRef behind, Boolean goAwayFlag, SInt32) {
    if (!bounds || EmptyRect(bounds)) {
        toolbox::failStartup("cannot make a window: its bounds are empty");
        return nullptr;
    }
    try {
        return windowManager().add(procID, *bounds, fromPascal(title), goAwayFlag, visible, behind == kInFront).ref();
    } catch (const std::bad_alloc&) {
        toolbox::failStartup("cannot make a window: out of memory");
        return nullptr;
    }
}

void DisposeWindow(WindowRef ref) {
    auto& windows = windowManager();
    Window* w = windows.find(ref);
    // Windows the platform owns cannot be disposed of through this call.
    if (!w || w->platformOwned()) return;
    // The current port is let go before its window is removed, so that later drawing does not go
    // to a removed window's port.
    if (windows.currentPort().ref() == w->portRef()) windows.setCurrentPort(nullptr);
    windows.remove(*w);
}

CGrafPtr GetWindowPort(WindowRef ref) {
    Window* w = windowOf(ref);
    return w ? w->portRef() : nullptr;
}

void SetPortWindowPort(WindowRef ref) {
    auto& windows = windowManager();
    windows.setCurrentPortOf(windows.find(ref));
}

Rect* GetWindowPortBounds(WindowRef ref, Rect* bounds) {
    if (!bounds) return nullptr;
    const Window* w = windowOf(ref);
    *bounds = w ? w->port().bounds() : Rect{0, 0, 0, 0};
    return bounds;
}

void BeginUpdate(WindowRef ref) {
    if (Window* w = windowOf(ref)) w->beginUpdate();
}

void EndUpdate(WindowRef ref) {
    if (Window* w = windowOf(ref)) w->endUpdate();
}

void InvalWindowRect(WindowRef ref, const Rect* r) {
    Window* w = windowOf(ref);
    if (!w || !r) return;
    Region area = Region::fromRect(*r);
    // Only the part inside the port needs an update: in a port from 0 to 100, a rectangle from 80
    // to 130 adds 80 to 100.
    area.intersect(Region::fromRect(w->port().bounds()));
    w->updateRegion().unite(area);
}

void DrawControls(WindowRef) {
    // Windows here carry no controls.
}

void DrawGrowIcon(WindowRef ref) {
    if (Window* w = windowOf(ref)) toolbox::WindowFrame(*w).paintGrowIcon(w->port());
}

SInt16 FindWindow(Point where, WindowRef* found) {
    // Cleared first, so the menu bar and desktop answers leave no window behind.
    if (found) *found = nullptr;
    const auto& menus = toolbox::menuManager();
    const Rect bar = menus.barRect();
    // A visible bar is tested before the windows and wins where they overlap. Bottom and right are
    // exclusive: a bar from 0 to 20 takes 0 to 19.
    if (menus.barVisible() && where.v >= bar.top && where.v < bar.bottom && where.h >= bar.left &&
        where.h < bar.right)
        return inMenuBar;
    Window* w = windowManager().at(where.h, where.v);
    if (!w) return inDesk;
    if (found) *found = w->ref();
    return w->partAt(where.h, where.v);
}

WindowRef FrontWindow() {
    Window* w = windowManager().front();
    return w ? w->ref() : nullptr;
}

void SelectWindow(WindowRef ref) {
    auto& windows = windowManager();
    Window* w = windows.find(ref);
    if (w && w != windows.front()) windows.bringToFront(*w);
}

void DragWindow(WindowRef ref, Point start, const Rect* limit) {
    Window* w = windowOf(ref);
    if (!w) return;
    SelectWindow(ref);
    // Built once, from the content's place before the first move, so positions are worked out from
    // the start of the drag.
    const toolbox::WindowDrag drag(w->content(), start, limit);
    for (;;) {
        const toolbox::MouseInput m = toolbox::eventLoop().nextMouse();
        // Timers ran meanwhile, and may have disposed of the window.
        if (!(w = windowOf(ref))) return;
        const auto to = drag.contentAt(m.x, m.y);
        windowManager().move(*w, to.left, to.top);
        // This loop keeps control until the button comes up, so each step is presented here.
        toolbox::compositor().presentPending();
        // Tested after the move, so the release point still places the window.
        if (m.phase == toolbox::MouseInput::Phase::up) return;
    }
}

Boolean TrackBox(WindowRef ref, Point, SInt16 part) {
    Window* w = windowOf(ref);
    if (!w) return false;
    // The box is copied before the loop, so the window is not touched again after timers may have
    // run.
    const auto box = part == inGoAway ? w->closeBox() : w->zoomBox();
    for (;;) {
        const toolbox::MouseInput m = toolbox::eventLoop().nextMouse();
        // Only the release point counts: leaving the box and coming back still gives true.
        if (m.phase == toolbox::MouseInput::Phase::up) return toolbox::contains(box, m.x, m.y);
    }
}

void ZoomWindow(WindowRef ref, SInt16 part, Boolean toFront) {
    Window* w = windowOf(ref);
    // Any other part is ignored altogether, bringing to the front included.
    if (!w || (part != inZoomIn && part != inZoomOut)) return;
    windowManager().zoom(*w, part == inZoomOut);
    if (toFront) SelectWindow(ref);
}
