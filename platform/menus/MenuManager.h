// The menu bar: whether it shows and the strip it takes, the menus made from resources, the
// menu lists handed to the program, and choosing from menus by mouse or by key.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ToolboxTypes.h"
#include "events/EventLoop.h"
#include "menus/Menu.h"
#include "menus/MenuBar.h"
#include "resources/ResourceManager.h"
#include "text/Font.h"
#include "windows/Compositor.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class MenuManager {
public:
    static constexpr int kBarHeight = 20;
    // The platform's own application menu; the program never sees this number.
    static constexpr SInt16 kApplicationMenu = -16384;

    MenuManager(Screen& screen, WindowManager& windows, Compositor& compositor, EventLoop& events,
                const ResourceManager& resources, FontSource font);

    bool barVisible() const { return barVisible_; }
    Rect barRect() const;
    void hideBar();
    void showBar();
    // The screen changed size: the bar spans it again.
    void screenChanged();

    // The Aqua layout puts the platform's application menu first in the bar.
    bool aquaLayout() const { return aquaLayout_; }
    void setAquaLayout(bool on);

    // A menu list made from menu bar resource `id`, each menu made once; null when the
    // resource or one of its menus is missing.
    Handle newMenuBar(SInt16 id);
    // False for a handle that newMenuBar did not make.
    bool setMenuBar(Handle list);
    void drawMenuBar();

    // A menu of the program's in the installed bar.
    Menu* menu(SInt16 id) const;
    // Any menu made from resources, whether installed or not.
    Menu* find(MenuRef ref) const;

    // Follows the mouse from `start` until the button is released; the menu result.
    SInt32 select(Point start);
    // The menu result of a Command key, 0 when no item has it.
    SInt32 key(char character);
    void highlight(SInt16 id);
    SInt16 highlighted() const { return bar_.highlighted(); }

    // Where a title lies, and where an item would lie with its menu pulled down: empty for
    // what the bar does not hold.
    pixman_box32_t titleBox(SInt16 id) const;
    pixman_box32_t itemBox(SInt16 id, int item) const;
    // Null when no menu is pulled down.
    const PullDown* pulledDown() const { return pulledDown_ ? &*pulledDown_ : nullptr; }

private:
    struct MenuList {
        std::vector<Menu*> menus;
        Ptr masterPointer = nullptr;
    };

    void install();
    // The title and item under the mouse pulled down and selected.
    void followMouse(int x, int y);
    void pullDown(const Menu& menu);
    void close();
    void runApplicationCommand(int item);
    void repaint(const Region& area);
    void paint(const Canvas& screen, const Region& clip) const;

    Screen& screen_;
    WindowManager& windows_;
    Compositor& compositor_;
    EventLoop& events_;
    const ResourceManager& resources_;
    FontSource font_;
    bool barVisible_ = true;
    bool aquaLayout_ = true;
    Menu applicationMenu_;
    std::map<SInt16, std::unique_ptr<Menu>> menus_;
    std::vector<std::unique_ptr<MenuList>> lists_;
    const MenuList* installed_ = nullptr;
    MenuBar bar_;
    std::optional<PullDown> pulledDown_;
    int itemUnderMouse_ = 0;
};

}  // namespace toolbox
