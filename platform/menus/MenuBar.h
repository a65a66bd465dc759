// The menu bar on the screen: the menus installed in it, where their titles lie and which
// title is highlighted, and the menu pulled down below a title, where its items lie and how
// it looks.
#pragma once

#include <vector>

#include "menus/Menu.h"
#include "quickdraw/Canvas.h"
#include "quickdraw/Region.h"
#include "text/Font.h"

namespace toolbox {

class MenuBar {
public:
    explicit MenuBar(FontSource font) : font_(std::move(font)) {}

    // Puts `menus` in `bar`, their titles from its left end, first menu first. The titles
    // are laid out when first needed, for that takes the font: a bar that stays hidden
    // never asks for it.
    void install(std::vector<Menu*> menus, const Rect& bar);

    const std::vector<Menu*>& menus() const { return menus_; }
    Menu* find(SInt16 id) const;
    Menu* titleAt(int x, int y) const;
    // Empty for a menu that is not in the bar.
    pixman_box32_t titleBox(SInt16 id) const;
    // Where the titles of menus `a` and `b` lie.
    Region titleArea(SInt16 a, SInt16 b) const;

    SInt16 highlighted() const { return highlighted_; }
    // Highlights the title of menu `id` and no other (none for 0, or a menu not in the bar);
    // true when that changed which title is highlighted.
    bool highlight(SInt16 id);

    void paint(const Canvas& screen, const Region& clip) const;

private:
    const std::vector<pixman_box32_t>& titles() const;

    FontSource font_;
    std::vector<Menu*> menus_;
    Rect bar_{0, 0, 0, 0};
    mutable std::vector<pixman_box32_t> titles_;
    mutable bool laidOut_ = false;
    SInt16 highlighted_ = 0;
};

// A menu pulled down below its title.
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

    // The item under the mouse is shown selected when it can be chosen.
    void paint(const Canvas& screen, const Region& clip, const Font* font, int itemUnderMouse) const;

private:
    const Menu& menu_;
    pixman_box32_t frame_;
    pixman_box32_t box_;
    std::vector<pixman_box32_t> items_;
};

}  // namespace toolbox
