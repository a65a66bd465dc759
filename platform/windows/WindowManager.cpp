#include "windows/WindowManager.h"

#include <algorithm>

namespace toolbox {

WindowManager::WindowManager(const Rect& screen, PixelAllocator& memory) : screen_(screen), memory_(memory) {
    gray_.setRect(screen);
}

Window* WindowManager::find(uint32_t id) const {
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
    auto window = std::make_unique<Window>(++lastId_, procID, content, std::move(title), goAway, shown, memory_);
    Window& added = *window;
    windows_.insert(inFront ? windows_.begin() : windows_.end(), std::move(window));
    restack();
    return added;
}

void WindowManager::remove(Window& window) {
    std::erase_if(windows_, [&](const auto& w) { return w.get() == &window; });
    restack();
}

void WindowManager::bringToFront(Window& window) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == &window; });
    if (it == windows_.end() || it == windows_.begin()) return;
    std::rotate(windows_.begin(), it, it + 1);
    restack();
}

void WindowManager::reserveMenuBar(const Rect& bar) {
    gray_.setRect(screen_);
    gray_.subtract(Region::fromRect(bar));
    restack();
}

void WindowManager::cover(const Region& area) {
    covered_ = area;
    restack();
}

void WindowManager::resizeScreen(const Rect& screen) {
    const Rect old = screen_;
    screen_ = screen;
    for (const auto& w : windows_) {
        const Rect& c = w->content();
        if (c.left <= old.left && c.top <= old.top && c.right >= old.right && c.bottom >= old.bottom)
            w->resizeContent(screen);
    }
    // The menu bar's share of the screen is set again by the menus, which know its height.
    gray_.setRect(screen);
    restack();
}

void WindowManager::restack() {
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
