// A menu pulled down below its title: where its items lie, and how it looks.
#pragma once

#include <vector>

#include "menus/Menu.h"
#include "quickdraw/Canvas.h"
#include "quickdraw/Region.h"
#include "text/Font.h"

namespace toolbox {

class PullDown {
public:
    // Below `title`, moved left if it would reach past the right of the screen.
    PullDown(const Menu& menu, const pixman_box32_t& title, const Font* font, const Rect& screen);

    const Menu& menu() const { return menu_; }
    // What the menu covers on the screen, frame and shadow included.
    const pixman_box32_t& box() const { return box_; }
    // Empty for a number that names no item.
    pixman_box32_t itemBox(int item) const;
    // The item under the point, 0 for none.
    int itemAt(int x, int y) const;

    // `hot` is the item under the mouse, shown selected when it can be chosen.
    void paint(const Canvas& screen, const Region& clip, const Font* font, int hot) const;

private:
    const Menu& menu_;
    pixman_box32_t frame_;
    pixman_box32_t box_;
    std::vector<pixman_box32_t> items_;
};

}  // namespace toolbox
