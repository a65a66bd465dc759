// Puts the desktop and the windows, back to front, on the screen, and presents to the host
// exactly the parts of the screen that changed. What of a window shows is presented straight
// from its port; only the rest (the desktop, frames, menus) is composed on the screen's
// surface first. Its regions are points; what it hands the host, device pixels.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "host/Host.h"
#include "quickdraw/Region.h"
#include "text/Font.h"
#include "windows/ScreenDamage.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class Compositor final : public ScreenDamage {
public:
    // Paints what lies above all windows (the menu bar, a menu pulled down) inside the clip.
    using OverlayPainter = std::function<void(const Canvas& screen, const Region& clip)>;
    Compositor(Host& host, Screen& screen, WindowManager& windows);

    // Marks `area` of the screen (global coordinates) to be composed afresh; it is composed
    // and presented with the next flush, or when the event loop next waits, as far as it then
    // lies on the screen. The windows' changes come this way from the window manager; the
    // menus' from the menu manager, which paints above them.
    void recompose(const Region& area);
    void damage(const Region& area) override { recompose(area); }
    // The host's screen took a new size or scale: what it shows is not known any more.
    void screenChanged() { uniform_.reset(); }
    // The host lost what it showed of `area` (global coordinates), which shows the host's
    // background until it is presented again: composed afresh, as recompose() does.
    void exposed(const Region& area);
    // Presents `area` of the window's port (local coordinates; null for everything not yet
    // flushed), as far as the window shows.
    void flush(Window& window, const Region* area);
    void presentPending();

    void setOverlay(OverlayPainter painter) { overlay_ = std::move(painter); }
    void setTitleFont(FontSource source) { titleFont_ = std::move(source); }

private:
    void presentComposed();
    // Composes the pending area that no window's content shows in.
    void compose(const Region& area);
    // Presents `area` of the window's content: only what changed in it since it was last
    // presented from the port, when the screen shows the port there as it was then (a
    // flush); all of it when the screen may show anything else there.
    enum class Presenting { changes, all };
    void present(Window& window, const Region& area, Presenting what);
    // The screen's bounds, as a region in `scratch_`.
    const Region& screenArea();
    // The area's boxes in device pixels, as far as they lie inside `source` (device pixels):
    // in `deviceBoxes_`, which keeps its memory from one frame to the next.
    std::span<const pixman_box32_t> toDevice(const Region& area, const pixman_box32_t& source);

    Host& host_;
    Screen& screen_;
    WindowManager& windows_;
    OverlayPainter overlay_;
    FontSource titleFont_;
    Region pending_;
    Region flushed_;
    Region scratch_;
    std::vector<pixman_box32_t> deviceBoxes_, changed_;
    // The changes told apart (Surface::sort), kept from frame to frame too.
    std::vector<FilledBox> fills_;
    std::vector<pixman_box32_t> pixelBoxes_;
    // The one colour all of the screen shows, while it shows one: at first the host's
    // background, until something else is presented.
    std::optional<uint32_t> uniform_;
};

}  // namespace toolbox
