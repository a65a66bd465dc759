// The menu bar: whether it shows, and the strip of the screen it takes while it does.
#pragma once

#include "MacTypes.h"
#include "events/EventLoop.h"
#include "windows/Compositor.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class MenuManager {
public:
    static constexpr int kBarHeight = 20;

    MenuManager(Screen& screen, WindowManager& windows, Compositor& compositor, EventLoop& events);

    bool barVisible() const { return barVisible_; }
    Rect barRect() const;
    void hideBar();
    void showBar();

private:
    void paintBar(Surface& screen, const Region& clip) const;

    Screen& screen_;
    WindowManager& windows_;
    Compositor& compositor_;
    EventLoop& events_;
    bool barVisible_ = true;
};

}  // namespace toolbox
