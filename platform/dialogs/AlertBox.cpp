/*
 * Shows an alert as a window of its own and paints its items straight into that window's port.
 * Painting changes only the port; the constructor and press() then flush the area they touched to
 * the screen. Item numbers count from 1 over all items, text included, and 0 means no item, so
 * items[i] is item i + 1 throughout. The alert resource and the font are held by reference and
 * pointer and must outlive the box.
 */
#include "dialogs/AlertBox.h"

#include <algorithm>

#include "quickdraw/Box.h"
#include "text/Font.h"

namespace toolbox {

namespace {

constexpr int kButtonRadius = 8;
// The default button's ring: this far outside the button, this thick.
constexpr int kRingGap = 4;
constexpr int kRingPen = 3;

int widthOf(const Rect& r) { return r.right - r.left; }
int heightOf(const Rect& r) { return r.bottom - r.top; }


// Only the width and height of `size` count, not its position. A 300 by 100 alert on a 640 by 480
// screen at 0, 0 gets left 170, top 190, right 470, bottom 290.
Rect centred(const Rect& size, const Rect& screen) {
    const int width = widthOf(size), height = heightOf(size);
    const int left = screen.left + (widthOf(screen) - width) / 2;
    const int top = screen.top + (heightOf(screen) - height) / 2;
    return Rect{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(top + height),
                static_cast<SInt16>(left + width)};
}

bool isButton(const AlertItemResource& item) { return item.kind == AlertItemResource::Kind::button; }

// The item number of the n-th button (counted from 0), 0 when there are not that many.
DialogItemIndex nthButton(const AlertResource& alert, int n) {
    // n goes down only at buttons, since && skips the count for other items. With text, button,
    // text, button and n = 1, item 2 takes n to 0 and item 4 is returned.
    for (size_t i = 0; i < alert.items.size(); ++i)
        if (isButton(alert.items[i]) && n-- == 0) return static_cast<DialogItemIndex>(i + 1);
    return 0;
}

}  // namespace

AlertBox::AlertBox(const AlertResource& alert, const Font* font, const Rect& screen, WindowManager& windows,
                   Compositor& compositor)
    : alert_(alert),
      font_(font),
      windows_(windows),
      compositor_(compositor),
      window_(windows.add(dBoxProc, centred(alert.bounds, screen), "", false, true, true)) {
    window_.setPlatformOwned();
    paint();
    // Its frame was reported when it was added; its content comes from the port.
    const Region everything = Region::fromRect(window_.port().bounds());
    compositor_.flush(window_, &everything);
}

void AlertBox::paint() {
    // The alert draws itself; nobody is to be asked to update it.
    window_.updateRegion().clear();
    Port& port = window_.port();
    port.canvas().fill(boxOf(port.bounds()), kWhitePixel);
    // With no button this is 1, which is then a text item, so no ring is drawn.
    const DialogItemIndex first = defaultItem();
    for (size_t i = 0; i < alert_.items.size(); ++i) {
        const auto& item = alert_.items[i];
        if (isButton(item))
            paintButton(item, static_cast<DialogItemIndex>(i + 1) == first, false);
        else
            paintText(item);
    }
}

// Compares sizes, not positions; an alert exactly as large as the screen fits.
bool AlertBox::fitsOn(const AlertResource& alert, const Rect& screen) {
    return widthOf(alert.bounds) <= widthOf(screen) && heightOf(alert.bounds) <= heightOf(screen);
}

void AlertBox::follow(const Rect& screen) {
    if (!fitsOn(alert_, screen)) {
        // Nothing sets this back, so a screen that grows again does not undo it.
        outgrown_ = true;
        return;
    }
    const Rect place = centred(alert_.bounds, screen);
    // The move reports where it was and where it is; the content is presented from the port.
    windows_.move(window_, place.left, place.top);
    paint();
}

AlertBox::~AlertBox() {
    windows_.remove(window_);
    compositor_.presentPending();
}

// The global point is made relative to the content's top left corner, as item bounds are: with
// content at left 170, top 190, a click at h 200, v 250 tests 30, 60. Where buttons overlap, the
// first in the list wins.
DialogItemIndex AlertBox::buttonAt(Point where) const {
    const int x = where.h - window_.content().left, y = where.v - window_.content().top;
    for (size_t i = 0; i < alert_.items.size(); ++i) {
        const auto& item = alert_.items[i];
        if (isButton(item) && contains(boxOf(item.bounds), x, y)) return static_cast<DialogItemIndex>(i + 1);
    }
    return 0;
}

DialogItemIndex AlertBox::defaultItem() const {
    const DialogItemIndex first = nthButton(alert_, 0);
    return first ? first : 1;
}

DialogItemIndex AlertBox::cancelItem() const {
    const DialogItemIndex second = nthButton(alert_, 1);
    return second ? second : defaultItem();
}

void AlertBox::press(DialogItemIndex item, bool pressed) {
    // Checked before items[item - 1] is read; 0, the answer for no button, stops here too.
    if (item < 1 || static_cast<size_t>(item) > alert_.items.size()) return;
    const auto& button = alert_.items[item - 1];
    if (!isButton(button)) return;
    paintButton(button, item == defaultItem(), pressed);
    flushItem(button);
}

void AlertBox::paintText(const AlertItemResource& item) {
    if (!font_) return;
    const Region clip = Region::fromRect(item.bounds);
    int y = item.bounds.top;
    for (const auto line : breakLines(*font_, item.text, widthOf(item.bounds))) {
        if (y >= item.bounds.bottom) break;
        font_->draw(window_.port().pixels(), item.bounds.left, y, line, kBlackPixel, clip);
        y += font_->height();
    }
}

void AlertBox::paintButton(const AlertItemResource& item, bool isDefault, bool pressed) {
    Surface& pixels = window_.port().pixels();
    const Canvas canvas = window_.port().canvas();
    const pixman_box32_t box = boxOf(item.bounds);
    if (isDefault) canvas.frameRoundRect(box, kButtonRadius, kRingPen, kBlackPixel, -kRingGap);
    canvas.fillRoundRect(box, kButtonRadius, kBlackPixel);
    // The white fill, one pixel in, leaves the black one as an outline. A pressed button stays
    // solid black, hence the white text below.
    if (!pressed) canvas.fillRoundRect(box, kButtonRadius, kWhitePixel, 1);
    if (!font_) return;
    // Text 30 wide in a button 80 wide at left 20 starts at 45. Wider text starts left of the
    // button and is clipped at both sides.
    const int x = item.bounds.left + (widthOf(item.bounds) - font_->width(item.text)) / 2;
    const int y = item.bounds.top + (heightOf(item.bounds) - font_->height()) / 2;
    font_->draw(pixels, x, y, item.text, pressed ? kWhitePixel : kBlackPixel, Region::fromRect(item.bounds));
}

void AlertBox::flushItem(const AlertItemResource& item) {
    // Widened by the ring's gap so that the default button's ring is presented too: a button from
    // 20 to 100 flushes 16 to 104.
    const auto b = inset(boxOf(item.bounds), -kRingGap);
    const Region area(b.x1, b.y1, b.x2, b.y2);
    compositor_.flush(window_, &area);
}

}  // namespace toolbox
