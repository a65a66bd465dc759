#include "menus/MenuManager.h"

#include <algorithm>

namespace toolbox {

namespace {
constexpr uint32_t kBarColor = pixelOf(0xFFFF, 0xFFFF, 0xFFFF);
constexpr uint32_t kLineColor = pixelOf(0, 0, 0);
}  // namespace

MenuManager::MenuManager(Screen& screen, WindowManager& windows, Compositor& compositor, EventLoop& events)
    : screen_(screen), windows_(windows), compositor_(compositor), events_(events) {
    compositor_.setOverlay([this](Surface& s, const Region& clip) { paintBar(s, clip); });
    windows_.reserveMenuBar(barRect());
    compositor_.recompose(Region::fromRect(screen_.bounds()));
}

Rect MenuManager::barRect() const {
    const Rect& s = screen_.bounds();
    return Rect{s.top, s.left, static_cast<SInt16>(s.top + kBarHeight), s.right};
}

void MenuManager::hideBar() {
    if (!barVisible_) return;
    barVisible_ = false;
    windows_.reserveMenuBar(Rect{0, 0, 0, 0});
    compositor_.recompose(Region::fromRect(barRect()));
}

void MenuManager::showBar() {
    if (barVisible_) return;
    barVisible_ = true;
    windows_.reserveMenuBar(barRect());
    compositor_.recompose(Region::fromRect(barRect()));
}

void MenuManager::paintBar(Surface& screen, const Region& clip) const {
    if (!barVisible_) return;
    const Rect bar = barRect();
    for (const auto& c : clip.boxes()) {
        const pixman_box32_t area{std::max<int32_t>(c.x1, bar.left), std::max<int32_t>(c.y1, bar.top),
                                  std::min<int32_t>(c.x2, bar.right), std::min<int32_t>(c.y2, bar.bottom)};
        if (area.x2 <= area.x1 || area.y2 <= area.y1) continue;
        screen.fill(area, kBarColor);
        const pixman_box32_t line{area.x1, std::max<int32_t>(area.y1, bar.bottom - 1), area.x2, area.y2};
        if (line.y2 > line.y1) screen.fill(line, kLineColor);
    }
}

}  // namespace toolbox
