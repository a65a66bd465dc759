// The Gestalt Manager: what this platform is and does.
#pragma once

#include "ToolboxTypes.h"

enum : OSType {
    gestaltMenuMgrAttr = 0x6D656E75  // 'menu'
};

enum {
    gestaltMenuMgrAquaLayoutMask = 1 << 1,
    gestaltUndefSelectorErr = -5551
};

OSErr Gestalt(OSType selector, SInt32* response);
