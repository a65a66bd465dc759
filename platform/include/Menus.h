// The Menu Manager.
#pragma once

#include "ToolboxTypes.h"

// Sets up a menu bar and reports a choice by mouse or key as one SInt32: menu number in the high
// half, item number in the low.
typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef SInt16 CharParameter;

Handle GetNewMBar(SInt16 menuBarID);
void SetMenuBar(Handle menuList);
void DrawMenuBar();
MenuRef GetMenuHandle(MenuID menuID);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
SInt32 MenuSelect(Point startPt);
SInt32 MenuKey(CharParameter ch);
void HiliteMenu(MenuID menuID);
void HideMenuBar();
void ShowMenuBar();
Boolean IsMenuBarVisible();
