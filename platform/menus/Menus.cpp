// The Menu Manager's calls.
#include "Menus.h"

#include <string>

#include "core/Toolbox.h"

using toolbox::Toolbox;

Handle GetNewMBar(SInt16 menuBarID) {
    auto& tb = Toolbox::get();
    Handle list = tb.menus.newMenuBar(menuBarID);
    // The number asked for goes into the message, so a failed start shows which menu bar the
    // resources lack.
    if (!list)
        tb.failStartup("cannot load the menu bar: the resources hold no complete menu bar " +
                       std::to_string(menuBarID));
    return list;
}

void SetMenuBar(Handle menuList) { Toolbox::get().menus.setMenuBar(menuList); }

void DrawMenuBar() { Toolbox::get().menus.drawMenuBar(); }

// Gives null when the lookup by ID finds no menu, so callers must be ready for that.
MenuRef GetMenuHandle(MenuID menuID) {
    toolbox::Menu* menu = Toolbox::get().menus.menu(menuID);
    return menu ? menu->ref() : nullptr;
}

// Looks the menu up by reference, not by ID as GetMenuHandle does; a reference that finds no menu
// leaves the call without effect.
void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
    if (toolbox::Menu* m = Toolbox::get().menus.find(menu)) m->deleteItem(item);
}

SInt32 MenuSelect(Point startPt) { return Toolbox::get().menus.select(startPt); }

// Narrowed to one byte before the lookup, so higher bits of the parameter are lost.
SInt32 MenuKey(CharParameter ch) { return Toolbox::get().menus.key(static_cast<char>(ch)); }

void HiliteMenu(MenuID menuID) { Toolbox::get().menus.highlight(menuID); }

void HideMenuBar() { Toolbox::get().menus.hideBar(); }

void ShowMenuBar() { Toolbox::get().menus.showBar(); }

Boolean IsMenuBarVisible() { return Toolbox::get().menus.barVisible(); }
