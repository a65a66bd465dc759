#include "windows/Compositor.h"

#include "core/OutOfMemory.h"
#include "quickdraw/Box.h"

namespace toolbox {

namespace {

constexpr uint32_t kDesktop = pixelOf(0x5A5A, 0x6E6E, 0x8C8C);
constexpr uint32_t kTitleBar = pixelOf(0xDDDD, 0xDDDD, 0xDDDD);

void fillClipped(Surface& screen, const Region& clip, const pixman_box32_t& box, uint32_t pixel) {
    screen.fill(box, pixel, clip);
}

void paintBox(Surface& screen, const Region& clip, const pixman_box32_t& box) {
    fillClipped(screen, clip, box, kBlackPixel);
    fillClipped(screen, clip, inset(box, 1), kWhitePixel);
}

// Centred in the title bar, left out where it would reach the boxes.
void paintTitle(Surface& screen, const Region& clip, const Window& window, const Font& font) {
    const auto bar = window.titleBar();
    const int left = window.hasCloseBox() ? window.closeBox().x2 + 4 : bar.x1 + 1;
    const int right = window.hasZoomBox() ? window.zoomBox().x1 - 4 : bar.x2 - 1;
    Region area(left, bar.y1 + 1, right, bar.y2 - 1);
    area.intersect(clip);
    if (area.empty()) return;
    const int x = bar.x1 + (bar.x2 - bar.x1 - font.width(window.title())) / 2;
    const int y = bar.y1 + (bar.y2 - bar.y1 - font.height()) / 2;
    font.draw(screen, x, y, window.title(), kBlackPixel, area);
}

// The frame the platform draws around a window's content.
void paintFrame(Surface& screen, const Region& clip, const Window& window, const Font* titleFont) {
    const auto s = window.structureBox();
    fillClipped(screen, clip, s, kBlackPixel);
    switch (window.frame()) {
    case Window::Frame::plain: return;
    case Window::Frame::alert:
        // A line, a gap, then a heavy line, as dialog boxes always had.
        fillClipped(screen, clip, inset(s, 1), kWhitePixel);
        fillClipped(screen, clip, inset(s, 2), kBlackPixel);
        return;
    case Window::Frame::document: break;
    }
    const auto bar = window.titleBar();
    fillClipped(screen, clip, {bar.x1 + 1, bar.y1 + 1, bar.x2 - 1, bar.y2 - 1}, kTitleBar);
    if (window.hasCloseBox()) paintBox(screen, clip, window.closeBox());
    if (window.hasZoomBox()) {
        const auto zoom = window.zoomBox();
        paintBox(screen, clip, zoom);
        paintBox(screen, clip, {zoom.x1, zoom.y1, zoom.x1 + 7, zoom.y1 + 7});
    }
    if (titleFont) paintTitle(screen, clip, window, *titleFont);
}

}  // namespace

Compositor::Compositor(Host& host, Screen& screen, WindowManager& windows)
    : host_(host), screen_(screen), windows_(windows), uniform_(host.background()) {}

const Region& Compositor::screenArea() {
    scratch_.setRect(screen_.bounds());
    return scratch_;
}

void Compositor::recompose(const Region& area) {
    // Clipped to the screen when it is used: the screen may change before then.
    pending_.unite(area);
}

void Compositor::exposed(const Region& area) {
    // The screen shows one colour still only where that is the background's.
    if (uniform_ != host_.background()) uniform_.reset();
    recompose(area);
}

void Compositor::flush(Window& window, const Region* area) {
    Port& port = window.port();
    if (area) {
        flushed_ = *area;
    } else {
        const auto& u = port.unflushed();
        flushed_.setRect(u.x1, u.y1, u.x2, u.y2);
    }
    scratch_.setRect(port.bounds());
    flushed_.intersect(scratch_);
    if (flushed_.boxes().size() == 1 || flushed_.empty()) port.markFlushed(flushed_.extents());

    flushed_.translate(window.content().left, window.content().top);
    flushed_.intersect(window.visible());
    flushed_.intersect(screenArea());
    if (!pending_.empty()) {
        pending_.unite(flushed_);
        presentPending();
        return;
    }
    present(window, flushed_);
}

void Compositor::presentPending() {
    if (pending_.empty()) return;
    try {
        presentComposed();
    } catch (const std::bad_alloc&) {
        // Text drawn into the screen (titles, menus) takes memory of its own.
        outOfMemory("compose the screen");
    }
}

void Compositor::presentComposed() {
    // Window by window, what of each one's content shows comes from its port; the rest of
    // the area is composed.
    Region rest = pending_;
    pending_.clear();
    rest.intersect(screenArea());
    for (const auto& w : windows_.frontToBack()) {
        if (!w->shown()) continue;
        Region part = rest;
        part.intersect(w->visible());
        part.intersect(Region::fromRect(w->content()));
        if (part.empty()) continue;
        present(*w, part);
        rest.subtract(part);
    }
    if (rest.empty()) return;
    compose(rest);
    host_.present(screen_.surface().readable(), 0, 0, rest.boxes());
    uniform_.reset();
}

void Compositor::compose(const Region& area) {
    Surface& screen = screen_.surface();
    for (const auto& box : area.boxes()) screen.fill(box, kDesktop);
    const auto& all = windows_.frontToBack();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Window& window = **it;
        if (!window.shown()) continue;
        Region part = area;
        part.intersect(window.visible());
        if (part.empty()) continue;
        const bool titled = window.frame() == Window::Frame::document && !window.title().empty();
        paintFrame(screen, part, window, titled && titleFont_ ? titleFont_() : nullptr);
    }
    if (overlay_) overlay_(screen, area);
}

void Compositor::present(Window& window, const Region& area) {
    if (area.empty()) return;
    Surface& pixels = window.port().pixels();
    const auto solid = pixels.solid();
    // The screen shows these pixels already (the host's background, before the first frame).
    if (solid && uniform_ == solid) return;
    try {
        host_.present(pixels.readable(), window.content().left, window.content().top, area.boxes());
    } catch (const std::bad_alloc&) {
        // A host may compose in a buffer of its own, made when first needed.
        outOfMemory("present to the display");
    }
    const bool everything = area.boxes().size() == 1 && covers(area.extents(), screenArea().extents());
    uniform_ = everything ? solid : std::nullopt;
}

}  // namespace toolbox
