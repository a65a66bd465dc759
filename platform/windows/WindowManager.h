// The windows in z-order, front first, and what of each one shows. Every change to what the
// windows show (a window added, removed, brought to the front, moved, zoomed, the screen's
// new size, the menu bar's strip, what lies above them) is reported to the screen's damage,
// as what it uncovered and what it covers.
#pragma once

#include <memory>
#include <vector>

#include "quickdraw/CurrentPort.h"
#include "windows/ScreenDamage.h"
#include "windows/Window.h"

namespace toolbox {

class WindowManager {
public:
    // Windows' ports are made from `memory`, their pixels at `scale`.
    WindowManager(const Rect& screen, Scale scale, PixelAllocator& memory);
    // Where the changes go (the compositor): nowhere until it is given.
    void reportTo(ScreenDamage& damage) { damage_ = &damage; }

    Window* find(WindowRef ref) const { return find(Window::idOf(ref)); }
    Window* findByPort(GrafPtr port) const { return find(Window::idOf(port)); }
    Window* front() const;
    // The frontmost shown window whose structure holds the global point.
    Window* at(int x, int y) const;
    Window* nextNeedingUpdate() const;
    const std::vector<std::unique_ptr<Window>>& frontToBack() const { return windows_; }

    Window& add(SInt16 procID, const Rect& content, std::string title, bool goAway, bool shown, bool inFront);
    void remove(Window& window);
    void bringToFront(Window& window);
    // The content's top-left corner to (left, top), global.
    void move(Window& window, int left, int top);
    // Out to the standard state, which fills the desktop, or back in.
    void zoom(Window& window, bool out);

    // The port drawing goes to; a window's port ends with the window.
    const CurrentPort& currentPort() const { return current_; }
    void setCurrentPort(GrafPtr port) { holdPort(findByPort(port), port); }
    // The window's port, or none for no window.
    void setCurrentPortOf(Window* window) { holdPort(window, window ? window->portRef() : nullptr); }

    // The screen less what the menu bar takes: the desktop.
    const Region& gray() const { return gray_; }
    void reserveMenuBar(const Rect& bar);
    // What lies above every window for a while (a menu pulled down): no window shows there,
    // so that nothing a window flushes reaches it.
    void cover(const Region& area);
    // The screen has new bounds or scale: windows that covered it all are made to cover it
    // again (but the platform's own, the alert, which places itself), and at another scale
    // every port is made anew at it, to be updated all over.
    void resizeScreen(const Rect& screen, Scale scale);

private:
    Window* find(uint32_t id) const;
    // Applies `change` to the window, and reports where it was and where it is.
    template <typename Change>
    void reshape(Window& window, Change change);
    void restack();
    void holdPort(Window* window, GrafPtr port) { current_.set(port, window ? &window->port() : nullptr); }
    void damaged(const Region& area) {
        if (damage_) damage_->damage(area);
    }

    Rect screen_;
    Scale scale_;
    PixelAllocator& memory_;
    ScreenDamage* damage_ = nullptr;
    CurrentPort current_;
    Region gray_;
    Region covered_;
    std::vector<std::unique_ptr<Window>> windows_;
    uint32_t lastId_ = 0;
};

}  // namespace toolbox
