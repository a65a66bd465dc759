// The menus installed in the menu bar, where their titles lie, and which title is highlighted.
#pragma once

#include <vector>

#include "menus/Menu.h"
#include "quickdraw/Region.h"
#include "quickdraw/Surface.h"
#include "text/Font.h"

namespace toolbox {

class MenuBar {
public:
    // Lays the titles out from the left end of `bar`, first menu first.
    void install(std::vector<Menu*> menus, const Font* font, const Rect& bar);

    const std::vector<Menu*>& menus() const { return menus_; }
    Menu* find(SInt16 id) const;
    Menu* titleAt(int x, int y) const;
    // Empty for a menu that is not in the bar.
    pixman_box32_t titleBox(SInt16 id) const;

    SInt16 highlighted() const { return highlighted_; }
    // Highlights the title of menu `id` and no other (none for 0, or a menu not in the bar);
    // returns the part of the screen whose look changed.
    Region highlight(SInt16 id);

    void paint(Surface& screen, const Region& clip, const Font* font, const Rect& bar) const;

private:
    std::vector<Menu*> menus_;
    std::vector<pixman_box32_t> titles_;
    SInt16 highlighted_ = 0;
};

}  // namespace toolbox
