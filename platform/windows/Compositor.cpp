#include "windows/Compositor.h"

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
    : host_(host), screen_(screen), windows_(windows) {}

void Compositor::recompose(const Region& requested) {
    Region area = requested;
    area.intersect(Region::fromRect(screen_.bounds()));
    if (area.empty()) return;
    Surface& screen = screen_.surface();
    for (const auto& box : area.boxes()) screen.fill(box, kDesktop);

    const auto& all = windows_.frontToBack();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window& window = **it;
        if (!window.shown()) continue;
        Region part = area;
        part.intersect(window.visible());
        if (part.empty()) continue;
        const bool titled = window.frame() == Window::Frame::document && !window.title().empty();
        paintFrame(screen, part, window, titled && titleFont_ ? titleFont_() : nullptr);
        part.intersect(Region::fromRect(window.content()));
        showContent(window, part);
    }
    if (overlay_) overlay_(screen, area);
    pending_.unite(area);
}

void Compositor::flush(Window& window, const Region* area) {
    recomposeStale();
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
    showContent(window, flushed_);
    if (!pending_.empty()) {
        pending_.unite(flushed_);
        presentPending();
        return;
    }
    present(flushed_);
}

void Compositor::showContent(const Window& window, const Region& area) {
    const Rect& c = window.content();
    for (const auto& box : area.boxes())
        screen_.surface().copy(window.port().pixels(),
                               {box.x1 - c.left, box.y1 - c.top, box.x2 - c.left, box.y2 - c.top}, box.x1, box.y1);
}

void Compositor::presentPending() {
    recomposeStale();
    if (pending_.empty()) return;
    present(pending_);
    pending_.clear();
}

void Compositor::recomposeStale() {
    if (stale_.empty()) return;
    const Region area = stale_;
    stale_.clear();
    recompose(area);
}

void Compositor::present(const Region& region) {
    if (!region.empty()) host_.present(region.boxes());
}

}  // namespace toolbox
