// The Window Manager's calls.
#include "Windows.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/Toolbox.h"
#include "quickdraw/Box.h"

using toolbox::Region;
using toolbox::Toolbox;
using toolbox::Window;

namespace {

// Null when no window in the list has the ref's id; callers test for that before using the window.
Window* windowOf(WindowRef ref) { return Toolbox::get().windows.find(ref); }

// A marker that is compared and not dereferenced. Any other `behind`, null included, puts the new
// window at the back.
const WindowRef kInFront = reinterpret_cast<WindowRef>(-1L);

// The first byte is the length and no terminator is needed: 3, 'a', 'b', 'c' gives "abc". A null
// title becomes an empty one.
std::string fromPascal(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : ""; }

// Repaints what the window covered before a change and what it covers after it.
template <typename Change>
void reshape(Window& w, Change change) {
    auto& tb = Toolbox::get();
    // Read before `change` runs, so callers must leave the move or zoom to `change`; otherwise the
    // old place would not be repainted.
    Region area = w.structure();
    change();
    tb.windows.changed();
    area.unite(w.structure());
    tb.compositor.recompose(area);
}

}  // namespace

WindowRef NewCWindow(void*, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowRef behind, Boolean goAwayFlag, SInt32) {
    auto& tb = Toolbox::get();
    if (!bounds || EmptyRect(bounds)) {
        tb.failStartup("cannot make a window: its bounds are empty");
        return nullptr;
    }
    // Running out of memory becomes a startup failure and a null result; other exceptions pass
    // through to the caller.
    try {
        Window& w = tb.windows.add(procID, *bounds, fromPascal(title), goAwayFlag, visible, behind == kInFront);
        tb.compositor.recompose(w.structure());
        return w.ref();
    } catch (const std::bad_alloc&) {
        tb.failStartup("cannot make a window: out of memory");
        return nullptr;
    }
}

void DisposeWindow(WindowRef ref) {
    auto& tb = Toolbox::get();
    Window* w = windowOf(ref);
    if (!w) return;
    // Done while the ref still finds its window: after the removal GetWindowPort would return null
    // and the comparison would miss the port.
    if (tb.currentPort == GetWindowPort(ref)) tb.currentPort = nullptr;
    const Region area = w->structure();
    tb.windows.remove(*w);
    tb.compositor.recompose(area);
}

CGrafPtr GetWindowPort(WindowRef ref) {
    Window* w = windowOf(ref);
    return w ? reinterpret_cast<CGrafPtr>(&w->port()) : nullptr;
}

void SetPortWindowPort(WindowRef ref) { SetPort(GetWindowPort(ref)); }

Rect* GetWindowPortBounds(WindowRef ref, Rect* bounds) { return GetPortBounds(GetWindowPort(ref), bounds); }

void BeginUpdate(WindowRef ref) {
    if (Window* w = windowOf(ref)) w->beginUpdate();
}

void EndUpdate(WindowRef ref) {
    if (Window* w = windowOf(ref)) w->endUpdate();
}

void InvalWindowRect(WindowRef ref, const Rect* r) {
    Window* w = windowOf(ref);
    if (!w || !r) return;
    // The rectangle is in the port's coordinates. What falls outside the port is dropped, and
    // nothing is drawn here: the area just joins the update region.
    Region area = Region::fromRect(*r);
    area.intersect(Region::fromRect(w->port().bounds()));
    w->updateRegion().unite(area);
}

void DrawControls(WindowRef) {
    // Windows here carry no controls.
}

void DrawGrowIcon(WindowRef ref) {
    Window* w = windowOf(ref);
    if (!w || !w->hasGrowBox()) return;
    const Rect& c = w->content();
    const auto g = w->growBox();
    toolbox::Port& port = w->port();
    constexpr uint32_t black = toolbox::pixelOf(0, 0, 0), white = toolbox::pixelOf(0xFFFF, 0xFFFF, 0xFFFF);
    // From global to port coordinates, taking the content's corner as the origin: with the
    // content's left at 100, x 300 becomes 200. Rect takes top and left before bottom and right,
    // hence y first.
    const auto local = [&](int x1, int y1, int x2, int y2) {
        return Rect{static_cast<SInt16>(y1 - c.top), static_cast<SInt16>(x1 - c.left), static_cast<SInt16>(y2 - c.top),
                    static_cast<SInt16>(x2 - c.left)};
    };
    // Each fill covers part of the one before. The first white leaves a black line along the left
    // and top edges; the last leaves a one-unit outline. In a box 16 wide, that outline spans 4 to
    // 13 around white from 5 to 12.
    port.fill(local(g.x1, g.y1, g.x2, g.y2), black);
    port.fill(local(g.x1 + 1, g.y1 + 1, g.x2, g.y2), white);
    port.fill(local(g.x1 + 4, g.y1 + 4, g.x2 - 3, g.y2 - 3), black);
    port.fill(local(g.x1 + 5, g.y1 + 5, g.x2 - 4, g.y2 - 4), white);
}

SInt16 FindWindow(Point where, WindowRef* found) {
    auto& tb = Toolbox::get();
    if (found) *found = nullptr;
    // The bar is tested before the windows, so it wins where they overlap, and `found` stays null.
    // Its bottom and right edges are exclusive: a bar from 0 to 20 holds row 19 but not row 20.
    const Rect bar = tb.menus.barRect();
    if (tb.menus.barVisible() && where.v >= bar.top && where.v < bar.bottom && where.h >= bar.left &&
        where.h < bar.right)
        return inMenuBar;
    Window* w = tb.windows.at(where.h, where.v);
    if (!w) return inDesk;
    if (found) *found = w->ref();
    return w->partAt(where.h, where.v);
}

WindowRef FrontWindow() {
    Window* w = Toolbox::get().windows.front();
    return w ? w->ref() : nullptr;
}

void SelectWindow(WindowRef ref) {
    auto& tb = Toolbox::get();
    Window* w = windowOf(ref);
    // The front window is the first one shown, so hidden windows ahead of it in the list do not
    // count.
    if (!w || w == tb.windows.front()) return;
    tb.windows.bringToFront(*w);
    tb.compositor.recompose(w->structure());
}

void DragWindow(WindowRef ref, Point start, const Rect* limit) {
    auto& tb = Toolbox::get();
    Window* w = windowOf(ref);
    if (!w) return;
    SelectWindow(ref);
    // A copy, since each position is measured from where the drag began and not from the last
    // step: left 100, start 120 and mouse 150 give left 130.
    const Rect origin = w->content();
    for (;;) {
        const toolbox::MouseInput m = tb.events.nextMouse();
        int x = m.x, y = m.y;
        if (limit) {
            // The right edge is exclusive. The max keeps the upper bound from falling below the
            // lower, which std::clamp does not allow; an empty limit pins x to its left.
            x = std::clamp<int>(x, limit->left, std::max<int>(limit->left, limit->right - 1));
            y = std::clamp<int>(y, limit->top, std::max<int>(limit->top, limit->bottom - 1));
        }
        const int left = origin.left + x - start.h, top = origin.top + y - start.v;
        if (left != w->content().left || top != w->content().top)
            reshape(*w, [&] { w->moveContentTo(left, top); });
        tb.compositor.presentPending();
        // Tested last, so the place where the button is released is applied and presented too.
        if (m.phase == toolbox::MouseInput::Phase::up) return;
    }
}

Boolean TrackBox(WindowRef ref, Point, SInt16 part) {
    auto& tb = Toolbox::get();
    Window* w = windowOf(ref);
    if (!w) return false;
    // Any part but inGoAway is tracked as the zoom box.
    const auto box = part == inGoAway ? w->closeBox() : w->zoomBox();
    for (;;) {
        const toolbox::MouseInput m = tb.events.nextMouse();
        // The release point alone decides: leaving the box and coming back still counts as a hit.
        if (m.phase == toolbox::MouseInput::Phase::up) return toolbox::contains(box, m.x, m.y);
    }
}

void ZoomWindow(WindowRef ref, SInt16 part, Boolean toFront) {
    auto& tb = Toolbox::get();
    Window* w = windowOf(ref);
    if (!w || (part != inZoomIn && part != inZoomOut)) return;
    // The standard state fills the desktop, frame included.
    const Rect desk = tb.windows.gray().bounds();
    const auto s = w->structureBox();
    const Rect& c = w->content();
    // The desktop inset by the frame's present thickness on each side, so it must be worked out
    // before the zoom changes the window. With the desktop's top at 20 and 19 rows of frame above
    // the content, the content starts at 39.
    const Rect standard{static_cast<SInt16>(desk.top + (c.top - s.y1)), static_cast<SInt16>(desk.left + (c.left - s.x1)),
                        static_cast<SInt16>(desk.bottom - (s.y2 - c.bottom)),
                        static_cast<SInt16>(desk.right - (s.x2 - c.right))};
    reshape(*w, [&] { w->zoom(part == inZoomOut, standard); });
    if (toFront) SelectWindow(ref);
}
