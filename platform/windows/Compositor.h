// Puts the desktop and the windows, back to front, on the screen, and presents to the
// host exactly the parts of the screen that changed.
#pragma once

#include <functional>

#include "host/Host.h"
#include "quickdraw/Region.h"
#include "text/Font.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class Compositor {
public:
    // Paints what lies above all windows (the menu bar, a menu pulled down) inside the clip.
    using OverlayPainter = std::function<void(Surface& screen, const Region& clip)>;
    Compositor(Host& host, Screen& screen, WindowManager& windows);

    // Repaints `area` of the screen (global coordinates); it is presented with the next
    // flush, or when the event loop next waits.
    void recompose(const Region& area);
    // Copies `area` of the window's port (local coordinates; null for everything not yet
    // flushed) to what of the window shows, and presents it.
    void flush(Window& window, const Region* area);
    // Repaints `area` just before the next present, not now: by then the program may have
    // changed what is to show there (hidden the menu bar, covered the desktop).
    void invalidate(const Region& area) { stale_.unite(area); }
    void presentPending();

    void setOverlay(OverlayPainter painter) { overlay_ = std::move(painter); }
    // The font for window titles, asked for when a title is first painted.
    void setTitleFont(FontSource source) { titleFont_ = std::move(source); }

private:
    // Copies what the port holds to the screen, inside `area` (global, within the content).
    void showContent(const Window& window, const Region& area);
    void present(const Region& region);
    void recomposeStale();

    Host& host_;
    Screen& screen_;
    WindowManager& windows_;
    OverlayPainter overlay_;
    FontSource titleFont_;
    Region stale_;
    Region pending_;
    Region flushed_;
    Region scratch_;
};

}  // namespace toolbox
