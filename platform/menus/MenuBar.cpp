#include "menus/MenuBar.h"

#include "menus/MenuStyle.h"
#include "quickdraw/Box.h"

namespace toolbox {

using namespace menustyle;

void MenuBar::install(std::vector<Menu*> menus, const Font* font, const Rect& bar) {
    menus_ = std::move(menus);
    titles_.clear();
    int x = bar.left + kTitlePadding / 2;
    for (const Menu* m : menus_) {
        const int width = textWidth(font, m->title()) + 2 * kTitlePadding;
        titles_.push_back({x, bar.top, x + width, bar.bottom - 1});
        x += width;
    }
    if (!find(highlighted_)) highlighted_ = 0;
}

Menu* MenuBar::find(SInt16 id) const {
    for (Menu* m : menus_)
        if (m->id() == id) return m;
    return nullptr;
}

Menu* MenuBar::titleAt(int x, int y) const {
    // The bar's bottom line belongs to the titles above it.
    for (size_t i = 0; i < titles_.size(); ++i)
        if (contains({titles_[i].x1, titles_[i].y1, titles_[i].x2, titles_[i].y2 + 1}, x, y)) return menus_[i];
    return nullptr;
}

pixman_box32_t MenuBar::titleBox(SInt16 id) const {
    for (size_t i = 0; i < menus_.size(); ++i)
        if (menus_[i]->id() == id) return titles_[i];
    return {0, 0, 0, 0};
}

Region MenuBar::highlight(SInt16 id) {
    if (!find(id)) id = 0;
    Region changed;
    if (id == highlighted_) return changed;
    const auto was = titleBox(highlighted_), now = titleBox(id);
    changed.setRect(was.x1, was.y1, was.x2, was.y2);
    changed.unite(Region(now.x1, now.y1, now.x2, now.y2));
    highlighted_ = id;
    return changed;
}

void MenuBar::paint(Surface& screen, const Region& clip, const Font* font, const Rect& bar) const {
    screen.fill({bar.left, bar.top, bar.right, bar.bottom - 1}, kPaper, clip);
    screen.fill({bar.left, bar.bottom - 1, bar.right, bar.bottom}, kInk, clip);
    for (size_t i = 0; i < menus_.size(); ++i) {
        const auto& t = titles_[i];
        const bool lit = menus_[i]->id() == highlighted_;
        if (lit) screen.fill(t, kInk, clip);
        drawText(screen, font, t.x1 + kTitlePadding, t.y1, t.y2, menus_[i]->title(), lit ? kPaper : kInk, clip);
    }
}

}  // namespace toolbox
