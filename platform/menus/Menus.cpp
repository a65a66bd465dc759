// The Menu Manager's calls.
#include "Menus.h"

#include "core/Toolbox.h"

using toolbox::Toolbox;

void HideMenuBar() { Toolbox::get().menus.hideBar(); }

void ShowMenuBar() { Toolbox::get().menus.showBar(); }

Boolean IsMenuBarVisible() { return Toolbox::get().menus.barVisible(); }

SInt32 MenuSelect(Point) { return 0; }

SInt32 MenuKey(CharParameter) { return 0; }
