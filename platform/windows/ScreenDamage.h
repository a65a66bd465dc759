// Where the picture on the screen changed: the one path by which the window manager tells
// the compositor what a change of its windows uncovered and covered.
#pragma once

#include "quickdraw/Region.h"

namespace toolbox {

class ScreenDamage {
public:
    // `area` (global coordinates) is to be composed afresh, as far as it then lies on the
    // screen.
    virtual void damage(const Region& area) = 0;

protected:
    ~ScreenDamage() = default;
};

}  // namespace toolbox
