/*
 * Paints a frame as nested fills, each inset over the one before, so that what stays uncovered
 * forms the lines. The fills span the content as well, so the clip has to leave out content that
 * must survive. The grow icon lies inside the content and is therefore drawn into the window's
 * port, in local coordinates.
 */
#include "windows/WindowFrame.h"

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

constexpr uint32_t kTitleBar = pixelOf(0xDDDD, 0xDDDD, 0xDDDD);

void paintBox(const Canvas& screen, const Region& clip, const pixman_box32_t& box) {
    screen.fill(box, kBlackPixel, clip);
    screen.fill(box, kWhitePixel, clip, 1);
}

}  // namespace

// An empty title needs no font, so callers can ask this before fetching one.
bool WindowFrame::titled() const { return window_.frame() == Window::Frame::document && !window_.title().empty(); }

void WindowFrame::paint(const Canvas& screen, const Region& clip, const Font* titleFont) const {
    const auto s = window_.structureBox();
    screen.fill(s, kBlackPixel, clip);
    switch (window_.frame()) {
    case Window::Frame::plain: return;
    case Window::Frame::alert:
        // A line, a gap, then a heavy line, as dialog boxes always had.
        screen.fill(s, kWhitePixel, clip, 1);
        // Of the frame's 4 points this leaves 1 black, 1 white and 2 black, counted inwards.
        screen.fill(s, kBlackPixel, clip, 2);
        return;
    case Window::Frame::document: break;
    }
    const auto bar = window_.titleBar();
    // The inset of 1 keeps a black line around the bar, also between it and the content.
    screen.fill(bar, kTitleBar, clip, 1);
    if (window_.hasCloseBox()) paintBox(screen, clip, window_.closeBox());
    if (window_.hasZoomBox()) {
        const auto zoom = window_.zoomBox();
        paintBox(screen, clip, zoom);
        // A 7-point box in the top-left corner of the 12-point one, sharing its top and left
        // lines.
        paintBox(screen, clip, {zoom.x1, zoom.y1, zoom.x1 + 7, zoom.y1 + 7});
    }
    if (titleFont) paintTitle(screen, clip, *titleFont);
}

// Centred in the title bar, left out where it would reach the boxes.
void WindowFrame::paintTitle(const Canvas& screen, const Region& clip, const Font& font) const {
    const auto bar = window_.titleBar();
    const int left = window_.hasCloseBox() ? window_.closeBox().x2 + 4 : bar.x1 + 1;
    const int right = window_.hasZoomBox() ? window_.zoomBox().x1 - 4 : bar.x2 - 1;
    Region area(left, bar.y1 + 1, right, bar.y2 - 1);
    area.intersect(clip);
    if (area.empty()) return;
    // Centred on the whole bar, not on the gap between the boxes; a title too long for the gap is
    // cut off by `area`.
    const int x = bar.x1 + (bar.x2 - bar.x1 - font.width(window_.title())) / 2;
    const int y = bar.y1 + (bar.y2 - bar.y1 - font.height()) / 2;
    font.draw(screen.surface(), x, y, window_.title(), kBlackPixel, area);
}

void WindowFrame::paintGrowIcon(Port& port) const {
    if (!window_.hasGrowBox()) return;
    const Rect& c = window_.content();
    const auto g = window_.growBox();
    const auto local = [&](int x1, int y1, int x2, int y2) {
        return Rect{static_cast<SInt16>(y1 - c.top), static_cast<SInt16>(x1 - c.left), static_cast<SInt16>(y2 - c.top),
                    static_cast<SInt16>(x2 - c.left)};
    };
    // Of the 15-point square only the top and left lines stay black, setting it off from the
    // content; the last two fills leave an 8-point outline around a white 6-point square.
    port.fill(local(g.x1, g.y1, g.x2, g.y2), kBlackPixel);
    port.fill(local(g.x1 + 1, g.y1 + 1, g.x2, g.y2), kWhitePixel);
    port.fill(local(g.x1 + 4, g.y1 + 4, g.x2 - 3, g.y2 - 3), kBlackPixel);
    port.fill(local(g.x1 + 5, g.y1 + 5, g.x2 - 4, g.y2 - 4), kWhitePixel);
}

}  // namespace toolbox
