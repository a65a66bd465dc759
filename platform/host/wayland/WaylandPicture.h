// What the one surface shows, and how a present gets there. The attached buffer is the whole
// picture, so a buffer can be attached as it is only when it holds the whole of what is to be
// shown: the full-screen window's port, every frame, where nothing covers it. Otherwise the
// picture is composed in a buffer of the host's own: what it lacks of the picture shown, then
// the presented boxes from their source.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "host/wayland/WaylandPixels.h"
#include "host/wayland/WaylandWindow.h"
#include "quickdraw/Region.h"

namespace toolbox {

class WaylandPicture {
public:
    WaylandPicture(WaylandConnection& wayland, WaylandWindow& window) : wayland_(wayland), window_(window) {}

    // Shows `boxes` (screen coordinates, device pixels) of `source` placed at (x, y), and keeps
    // the rest. `onlyChanges`: the boxes are all the source changed since the display last
    // took from it (Host::presentChanges). `fills`: boxes of the screen the source is all one
    // pixel in (Host::presentSorted), which bring its reused buffers up to date by fills.
    void present(WaylandPixels& source, int x, int y, std::span<const pixman_box32_t> boxes, bool onlyChanges,
                 std::span<const FilledBox> fills = {});
private:
    // True when attaching the source's buffer shows what is to be shown.
    bool holdsPicture(const WaylandPixels& source, int x, int y, std::span<const pixman_box32_t> boxes,
                      bool onlyChanges) const;
    // Whether the source's pixels in `area` are those shown.
    bool showsAlready(const WaylandPixels& source, const pixman_box32_t& area) const;
    void attach(const std::shared_ptr<ShmBuffer>& buffer, std::span<const pixman_box32_t> boxes);
    // False when the composed picture has no buffer to be shown in.
    bool compose(WaylandPixels& source, int x, int y, std::span<const pixman_box32_t> boxes);
    void skip(std::span<const pixman_box32_t> boxes);

    WaylandConnection& wayland_;
    WaylandWindow& window_;
    // The screen's size in device pixels as presents last found it.
    int width_ = 0, height_ = 0;
    // The buffer attached, whose pixels are what the surface shows; null before the first
    // present.
    std::shared_ptr<ShmBuffer> shown_;
    // The pixels last attached as they were (the full-screen window's port), and where the
    // picture differs from them besides what was drawn there since: what other sources put
    // there (the alert, its frame).
    uint64_t owner_ = 0;
    Region foreign_;
    // Where the picture is composed when no one buffer holds it, and what it lacks of the
    // picture shown.
    std::unique_ptr<WaylandPixels> composed_;
    pixman_box32_t composedLacks_{};
    // What presents skipped while the compositor held every buffer would have shown.
    Region owed_;
};

}  // namespace toolbox
