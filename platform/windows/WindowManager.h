// The windows in z-order, front first, and what of each one shows.
#pragma once

#include <memory>
#include <vector>

#include "windows/Window.h"

namespace toolbox {

class WindowManager {
public:
    WindowManager(const Rect& screen, PixelAllocator& memory);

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
    // After a window moved or changed size.
    void changed() { restack(); }

    // The screen less what the menu bar takes: the desktop.
    const Region& gray() const { return gray_; }
    void reserveMenuBar(const Rect& bar);
    // What lies above every window for a while (a menu pulled down): no window shows there,
    // so that nothing a window flushes reaches it.
    void cover(const Region& area);
    // The screen has new bounds: windows that covered it all are made to cover it again.
    void resizeScreen(const Rect& screen);

private:
    Window* find(uint32_t id) const;
    void restack();

    Rect screen_;
    PixelAllocator& memory_;
    Region gray_;
    Region covered_;
    std::vector<std::unique_ptr<Window>> windows_;
    uint32_t lastId_ = 0;
};

}  // namespace toolbox
