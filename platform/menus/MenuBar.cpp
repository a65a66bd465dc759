#include "menus/MenuBar.h"

#include "menus/MenuStyle.h"
#include "quickdraw/Box.h"

namespace toolbox {

using namespace menustyle;

void MenuBar::install(std::vector<Menu*> menus, const Rect& bar) {
    menus_ = std::move(menus);
    bar_ = bar;
    laidOut_ = false;
    if (!find(highlighted_)) highlighted_ = 0;
}

const std::vector<pixman_box32_t>& MenuBar::titles() const {
    if (laidOut_) return titles_;
    const Font* font = font_();
    titles_.clear();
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
        if (lit) screen.fill(t[i], kInk, clip);
        drawText(screen, font, t[i].x1 + kTitlePadding, t[i].y1, t[i].y2, menus_[i]->title(), lit ? kPaper : kInk, clip);
    }
}

}  // namespace toolbox
