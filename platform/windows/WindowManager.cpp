/*
 * Keeps the windows in one list and works out from its order what of each shows. A change alters
 * the list, a window or one of the shared regions, then calls restack(), then damaged(), so the
 * visible regions are already up to date when the damage is reported. Lookups by place or state
 * scan from the front, so the first match is the frontmost.
 */
#include "windows/WindowManager.h"

#include <algorithm>

namespace toolbox {

namespace {

// What of `a` and `b` lies in one only: what changes between them.
Region difference(const Region& a, const Region& b) {
    // Union less intersection: spans 0 to 10 and 5 to 15 leave 0 to 5 and 10 to 15.
    Region both = a;
    both.intersect(b);
    Region either = a;
    either.unite(b);
    either.subtract(both);
    return either;
}

}  // namespace

WindowManager::WindowManager(const Rect& screen, Scale scale, PixelAllocator& memory)
    : screen_(screen), scale_(scale), memory_(memory) {
    gray_.setRect(screen);
}

Window* WindowManager::find(uint32_t id) const {
    // add() increments `lastId_` before using it, so ids start at 1 and 0 can stand for no window.
    if (id == 0) return nullptr;
    for (const auto& w : windows_)
        if (w->id() == id) return w.get();
    return nullptr;
}

Window* WindowManager::front() const {
    for (const auto& w : windows_)
        if (w->shown()) return w.get();
    return nullptr;
}

Window* WindowManager::at(int x, int y) const {
    for (const auto& w : windows_)
        if (w->shown() && w->partAt(x, y) != inDesk) return w.get();
    return nullptr;
}

Window* WindowManager::nextNeedingUpdate() const {
    for (const auto& w : windows_)
        if (w->shown() && !w->updateRegion().empty()) return w.get();
    return nullptr;
}

Window& WindowManager::add(SInt16 procID, const Rect& content, std::string title, bool goAway, bool shown,
                           bool inFront) {
    auto window = std::make_unique<Window>(++lastId_, procID, content, std::move(title), goAway, shown, memory_, scale_);
    // The window lives on the heap, so this reference outlasts both the move into the list and the
    // list's reallocations.
    Window& added = *window;
    windows_.insert(inFront ? windows_.begin() : windows_.end(), std::move(window));
    restack();
    damaged(added.structure());
    return added;
}

void WindowManager::remove(Window& window) {
    // Copied first, because erasing the list entry destroys the window and leaves `window`
    // dangling.
    const Region area = window.structure();
    current_.forget(window.port());
    std::erase_if(windows_, [&](const auto& w) { return w.get() == &window; });
    restack();
    damaged(area);
}

void WindowManager::bringToFront(Window& window) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == &window; });
    if (it == windows_.end()) return;
    // Windows that were ahead of it step back one and keep their order: A B C becomes C A B when C
    // is raised.
    if (it != windows_.begin()) std::rotate(windows_.begin(), it, it + 1);
    restack();
    damaged(window.structure());
}

template <typename Change>
void WindowManager::reshape(Window& window, Change change) {
    Region area = window.structure();
    change();
    restack();
    area.unite(window.structure());
    damaged(area);
}

void WindowManager::move(Window& window, int left, int top) {
    if (left == window.content().left && top == window.content().top) return;
    reshape(window, [&] { window.moveContentTo(left, top); });
}

void WindowManager::zoom(Window& window, bool out) {
    const Rect standard = window.standardState(gray_.bounds());
    reshape(window, [&] { window.zoom(out, standard); });
}

void WindowManager::reserveMenuBar(const Rect& bar) {
    const Region was = gray_;
    // Starts again from the full screen, so a new bar replaces the old one. Growing it from 20 to
    // 30 rows reports just rows 20 to 30.
    gray_.setRect(screen_);
    gray_.subtract(Region::fromRect(bar));
    restack();
    damaged(difference(was, gray_));
}

void WindowManager::cover(const Region& area) {
    const Region was = covered_;
    covered_ = area;
    restack();
    damaged(difference(was, covered_));
}

void WindowManager::resizeScreen(const Rect& screen, Scale scale) {
    const Rect old = screen_;
    const bool rescaled = scale != scale_;
    screen_ = screen;
    scale_ = scale;
    for (const auto& w : windows_) {
        const Rect& c = w->content();
        const bool covered = c.left <= old.left && c.top <= old.top && c.right >= old.right && c.bottom >= old.bottom;
        // A resized window gets the new scale in the same call; the others are rescaled only if
        // the scale differs.
        if (covered && !w->platformOwned())
            w->resizeContent(screen, scale);
        else if (rescaled)
            w->rescale(scale);
    }
    // The menu bar's share of the screen is set again by the menus, which know its height.
    gray_.setRect(screen);
    restack();
    // Whatever the screen showed is gone: all of it is composed afresh.
    damaged(Region::fromRect(screen));
}

void WindowManager::restack() {
    // Going front to back, each shown window loses what is already covered, then adds its own
    // structure. With a front window over columns 0 to 100, one behind at 50 to 150 shows 100 to
    // 150. Hidden windows cover nothing.
    Region covered = covered_;
    for (const auto& w : windows_) {
        w->visible().clear();
        if (!w->shown()) continue;
        w->visible() = w->structure();
        w->visible().intersect(gray_);
        w->visible().subtract(covered);
        covered.unite(w->structure());
    }
}

}  // namespace toolbox
