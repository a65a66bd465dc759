/*
 * Lays out and paints the menu bar and a menu pulled down from it, and finds what lies under a
 * point. Boxes are computed first, and painting and hit testing both read them, so what is seen
 * and what is clicked agree. Title boxes are cached until the next install, while a PullDown fixes
 * its boxes when constructed. Neither class asks for a repaint: callers take the boxes and regions
 * given here and do that themselves.
 */
#include "menus/MenuBar.h"

#include <algorithm>
#include <string>

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

// How menus look: colours, sizes, and text placed in them.
constexpr uint32_t kPaper = kWhitePixel;
constexpr uint32_t kInk = kBlackPixel;
constexpr uint32_t kDisabledInk = pixelOf(0x8888, 0x8888, 0x8888);
constexpr uint32_t kRule = pixelOf(0xAAAA, 0xAAAA, 0xAAAA);
constexpr uint32_t kShadow = pixelOf(0x4444, 0x4444, 0x4444);

constexpr int kTitlePadding = 10;
constexpr int kItemPadding = 16;
constexpr int kKeyGap = 28;
constexpr int kSeparatorHeight = 9;
constexpr int kShadowWidth = 2;

// Without a font the text is left out, but every box keeps a size, so that the menus still
// open and choose where they would have.
constexpr int kWidthWithoutFont = 7;
// A font up to 14 high gives this height; one 20 high gives 24.
constexpr int kMinItemHeight = 18;

int textWidth(const Font* font, std::string_view text) {
    return font ? font->width(text) : kWidthWithoutFont * static_cast<int>(text.size());
}

int itemHeight(const Font* font) { return font ? std::max(kMinItemHeight, font->height() + 4) : kMinItemHeight; }

// Draws `text` from `x`, centred between `top` and `bottom`.
void drawText(const Canvas& screen, const Font* font, int x, int top, int bottom, std::string_view text, uint32_t ink,
              const Region& clip) {
    // Between 0 and 19, a font 13 high starts at 0 + (19 - 13) / 2 = 3.
    if (font) font->draw(screen.surface(), x, top + (bottom - top - font->height()) / 2, text, ink, clip);
}

// The keys the user presses on this platform for a Command-key equivalent.
std::string keyLabel(char key) {
    // Only ASCII letters are raised: 'q' shows as "Ctrl+Q", while a digit stays as it is.
    const char shown = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    return std::string("Ctrl+") + shown;
}

}  // namespace

void MenuBar::install(std::vector<Menu*> menus, const Rect& bar) {
    menus_ = std::move(menus);
    bar_ = bar;
    // The cached title boxes belong to the old menus and bar, so the next titles() call must
    // rebuild them.
    laidOut_ = false;
    // A highlight survives a new set of menus only if its menu is still among them.
    if (!find(highlighted_)) highlighted_ = 0;
}

const std::vector<pixman_box32_t>& MenuBar::titles() const {
    if (laidOut_) return titles_;
    const Font* font = font_();
    titles_.clear();
    // With the bar at 0 and a first title 30 wide, its box runs from 5 to 55, its text starts at
    // 15, and the next box begins at 55 without a gap.
    int x = bar_.left + kTitlePadding / 2;
    for (const Menu* m : menus_) {
        const int width = textWidth(font, m->title()) + 2 * kTitlePadding;
        titles_.push_back({x, bar_.top, x + width, bar_.bottom - 1});
        x += width;
    }
    laidOut_ = true;
    return titles_;
}

Menu* MenuBar::find(SInt16 id) const {
    for (Menu* m : menus_)
        if (m->id() == id) return m;
    return nullptr;
}

Menu* MenuBar::titleAt(int x, int y) const {
    // The bar's bottom line belongs to the titles above it.
    const auto& t = titles();
    // The boxes are in the order of menus_, so one index serves both.
    for (size_t i = 0; i < t.size(); ++i)
        if (contains({t[i].x1, t[i].y1, t[i].x2, t[i].y2 + 1}, x, y)) return menus_[i];
    return nullptr;
}

pixman_box32_t MenuBar::titleBox(SInt16 id) const {
    for (size_t i = 0; i < menus_.size(); ++i)
        if (menus_[i]->id() == id) return titles()[i];
    return {0, 0, 0, 0};
}

Region MenuBar::titleArea(SInt16 a, SInt16 b) const {
    Region area = Region::fromBox(titleBox(a));
    area.unite(Region::fromBox(titleBox(b)));
    return area;
}

bool MenuBar::highlight(SInt16 id) {
    // An unknown number becomes 0 before the comparison, so asking for one while nothing is
    // highlighted reports no change.
    if (!find(id)) id = 0;
    if (id == highlighted_) return false;
    highlighted_ = id;
    return true;
}

void MenuBar::paint(const Canvas& screen, const Region& clip) const {
    screen.fill({bar_.left, bar_.top, bar_.right, bar_.bottom - 1}, kPaper, clip);
    screen.fill({bar_.left, bar_.bottom - 1, bar_.right, bar_.bottom}, kInk, clip);
    const auto& t = titles();
    const Font* font = font_();
    for (size_t i = 0; i < menus_.size(); ++i) {
        const bool lit = menus_[i]->id() == highlighted_;
        // A highlighted title is inverted: ink fills the box and the text is drawn in paper.
        if (lit) screen.fill(t[i], kInk, clip);
        drawText(screen, font, t[i].x1 + kTitlePadding, t[i].y1, t[i].y2, menus_[i]->title(), lit ? kPaper : kInk, clip);
    }
}

// Keeps a reference to the menu, which must outlive this object. The width is found first, since
// it decides how far left the menu must move.
PullDown::PullDown(const Menu& menu, const pixman_box32_t& title, const Font* font, const Rect& screen)
    : menu_(menu) {
    int width = title.x2 - title.x1;
    for (int i = 1; i <= menu.count(); ++i) {
        const auto* item = menu.item(i);
        int w = textWidth(font, item->text) + 2 * kItemPadding;
        // The gap keeps the key label at least 28 pixels from the text even in the widest item.
        if (item->key) w += kKeyGap + textWidth(font, keyLabel(item->key));
        width = std::max(width, w);
    }
    width += 2;  // the frame
    // On a screen ending at 640, a menu 120 wide starts at 518 at most, so that its shadow ends at
    // 640. The outer max lets the left edge win when the menu is wider than the screen.
    const int left = std::max<int>(screen.left, std::min<int>(title.x1, screen.right - width - kShadowWidth));
    const int top = title.y2;
    // Items start inside the one-pixel frame. With top at 19, two items 18 high take 20 to 38 and
    // 38 to 56, the frame ends at 57 and the shadow at 59.
    int y = top + 1;
    for (int i = 1; i <= menu.count(); ++i) {
        const int height = menu.item(i)->separator() ? kSeparatorHeight : itemHeight(font);
        items_.push_back({left + 1, y, left + width - 1, y + height});
        y += height;
    }
    frame_ = {left, top, left + width, y + 1};
    box_ = {frame_.x1, frame_.y1, frame_.x2 + kShadowWidth, frame_.y2 + kShadowWidth};
}

pixman_box32_t PullDown::itemBox(int item) const {
    // Number 0, meaning no item under the mouse, gets the empty box too, so callers need not test
    // for it.
    return item >= 1 && item <= static_cast<int>(items_.size()) ? items_[static_cast<size_t>(item - 1)]
                                                                 : pixman_box32_t{0, 0, 0, 0};
}

// The frame and shadow lie outside the item boxes and give 0. Separators and disabled items do
// return their number; choosable() sorts them out later.
int PullDown::itemAt(int x, int y) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (contains(items_[i], x, y)) return static_cast<int>(i) + 1;
    return 0;
}

void PullDown::paint(const Canvas& screen, const Region& clip, const Font* font, int itemUnderMouse) const {
    const auto& f = frame_;
    // The bottom strip includes the corner and the right strip stops at f.y2, so the two do not
    // overlap.
    screen.fill({f.x1 + kShadowWidth, f.y2, f.x2 + kShadowWidth, f.y2 + kShadowWidth}, kShadow, clip);
    screen.fill({f.x2, f.y1 + kShadowWidth, f.x2 + kShadowWidth, f.y2}, kShadow, clip);
    screen.fill(f, kInk, clip);
    screen.fill(f, kPaper, clip, 1);
    for (int i = 1; i <= menu_.count(); ++i) {
        const auto& b = items_[static_cast<size_t>(i - 1)];
        const auto* item = menu_.item(i);
        if (item->separator()) {
            const int middle = (b.y1 + b.y2) / 2;
            screen.fill({b.x1, middle, b.x2, middle + 1}, kRule, clip);
            continue;
        }
        // A disabled item under the mouse keeps its grey text and plain background.
        const bool selected = i == itemUnderMouse && menu_.choosable(i);
        if (selected) screen.fill(b, kInk, clip);
        const uint32_t ink = selected ? kPaper : item->enabled ? kInk : kDisabledInk;
        drawText(screen, font, b.x1 + kItemPadding, b.y1, b.y2, item->text, ink, clip);
        if (item->key) {
            const std::string label = keyLabel(item->key);
            // Labels are aligned at the right, ending 16 pixels before the item's edge.
            drawText(screen, font, b.x2 - kItemPadding - textWidth(font, label), b.y1, b.y2, label, ink, clip);
        }
    }
}

}  // namespace toolbox
