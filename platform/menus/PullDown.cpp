/*
 * Lays a menu out once, in the constructor, then answers hit tests and paints from the stored
 * boxes. Item numbers start at 1 and items_ at 0, so item n has its box at index n - 1. The menu
 * is held by reference and read again at each paint, so it must outlive this object and must not
 * gain items meanwhile: paint runs to the menu's current count and indexes items_ without a check.
 */
#include "menus/PullDown.h"

#include <algorithm>
#include <string>

#include "menus/MenuStyle.h"
#include "quickdraw/Box.h"

namespace toolbox {

using namespace menustyle;

namespace {

// The keys the user presses on this platform for a Command-key equivalent.
std::string keyLabel(char key) {
    // Only a to z change: 'q' is shown as "Ctrl+Q", while '1' stays "Ctrl+1".
    const char shown = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    return std::string("Ctrl+") + shown;
}

}  // namespace

PullDown::PullDown(const Menu& menu, const pixman_box32_t& title, const Font* font, const Rect& screen)
    : menu_(menu) {
    // Starting from the title's width keeps the menu from being narrower than its title.
    int width = title.x2 - title.x1;
    for (int i = 1; i <= menu.count(); ++i) {
        const auto* item = menu.item(i);
        int w = textWidth(font, item->text) + 2 * kItemPadding;
        if (item->key) w += kKeyGap + textWidth(font, keyLabel(item->key));
        width = std::max(width, w);
    }
    width += 2;  // the frame
    // The left limit is applied last and so wins: a menu wider than the screen starts at its left
    // edge. On a screen from 0 to 640, a menu 200 wide under a title at 500 starts at min(500, 640
    // - 200 - 2) = 438, its shadow ending at 640.
    const int left = std::max<int>(screen.left, std::min<int>(title.x1, screen.right - width - kShadowWidth));
    const int top = title.y2;
    int y = top + 1;
    for (int i = 1; i <= menu.count(); ++i) {
        const int height = menu.item(i)->separator() ? kSeparatorHeight : itemHeight(font);
        items_.push_back({left + 1, y, left + width - 1, y + height});
        y += height;
    }
    // Here y is the bottom of the last item, and one point more holds the frame line. With top 20
    // and two items 16 high, y runs from 21 to 53 and the frame ends at 54.
    frame_ = {left, top, left + width, y + 1};
    box_ = {frame_.x1, frame_.y1, frame_.x2 + kShadowWidth, frame_.y2 + kShadowWidth};
}

pixman_box32_t PullDown::itemBox(int item) const {
    return item >= 1 && item <= static_cast<int>(items_.size()) ? items_[static_cast<size_t>(item - 1)]
                                                                 : pixman_box32_t{0, 0, 0, 0};
}

int PullDown::itemAt(int x, int y) const {
    // Separators and disabled items are found too; a caller that needs an item to choose must
    // check that itself.
    for (size_t i = 0; i < items_.size(); ++i)
        if (contains(items_[i], x, y)) return static_cast<int>(i) + 1;
    return 0;
}

void PullDown::paint(const Canvas& screen, const Region& clip, const Font* font, int hot) const {
    const auto& f = frame_;
    // The bottom strip takes in the corner and the right strip stops at f.y2, so the two shadow
    // fills do not overlap.
    screen.fill({f.x1 + kShadowWidth, f.y2, f.x2 + kShadowWidth, f.y2 + kShadowWidth}, kShadow, clip);
    screen.fill({f.x2, f.y1 + kShadowWidth, f.x2 + kShadowWidth, f.y2}, kShadow, clip);
    screen.fill(f, kInk, clip);
    // Paper inset by one point over the full ink box leaves the frame line.
    screen.fill(f, kPaper, clip, 1);
    for (int i = 1; i <= menu_.count(); ++i) {
        const auto& b = items_[static_cast<size_t>(i - 1)];
        const auto* item = menu_.item(i);
        if (item->separator()) {
            const int middle = (b.y1 + b.y2) / 2;
            screen.fill({b.x1, middle, b.x2, middle + 1}, kRule, clip);
            continue;
        }
        const bool selected = i == hot && menu_.choosable(i);
        if (selected) screen.fill(b, kInk, clip);
        const uint32_t ink = selected ? kPaper : item->enabled ? kInk : kDisabledInk;
        drawText(screen, font, b.x1 + kItemPadding, b.y1, b.y2, item->text, ink, clip);
        if (item->key) {
            const std::string label = keyLabel(item->key);
            drawText(screen, font, b.x2 - kItemPadding - textWidth(font, label), b.y1, b.y2, label, ink, clip);
        }
    }
}

}  // namespace toolbox
