// The Menu Manager's calls.
#include "Menus.h"

#include <string>

#include "menus/MenuManager.h"
#include "state/Managers.h"

using toolbox::menuManager;

// Forwards to the one menu manager, translating between the references callers hold and its own
// Menu objects. The handle loaded here is what SetMenuBar takes, and drawing is a separate call.
Handle GetNewMBar(SInt16 menuBarID) {
    Handle list = menuManager().newMenuBar(menuBarID);
    if (!list)
        toolbox::failStartup("cannot load the menu bar: the resources hold no complete menu bar " +
                            std::to_string(menuBarID));
    return list;
}

void SetMenuBar(Handle menuList) { menuManager().setMenuBar(menuList); }

void DrawMenuBar() { menuManager().drawMenuBar(); }

MenuRef GetMenuHandle(MenuID menuID) {
    toolbox::Menu* menu = menuManager().menu(menuID);
    return menu ? menu->ref() : nullptr;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    // A reference the manager does not find is ignored.
    if (toolbox::Menu* m = menuManager().find(menu)) m->deleteItem(item);
}

SInt32 MenuSelect(Point startPt) { return menuManager().select(startPt); }

// The character is narrowed to a char before the manager sees it.
SInt32 MenuKey(CharParameter ch) { return menuManager().key(static_cast<char>(ch)); }

void HiliteMenu(MenuID menuID) { menuManager().highlight(menuID); }

void HideMenuBar() { menuManager().hideBar(); }

void ShowMenuBar() { menuManager().showBar(); }

Boolean IsMenuBarVisible() { return menuManager().barVisible(); }
