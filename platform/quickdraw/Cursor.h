// The cursor level: shown at 0, hidden below; each HideCursor needs a ShowCursor to undo it.
#pragma once

#include "host/Host.h"

namespace toolbox {

class Cursor {
public:
    void init(Host& host) {
        level_ = 0;
        host.setCursorVisible(true);
    }
    void hide(Host& host) {
        if (--level_ == -1) host.setCursorVisible(false);
    }
    void show(Host& host) {
        if (level_ < 0 && ++level_ == 0) host.setCursorVisible(true);
    }
    bool visible() const { return level_ >= 0; }

private:
    int level_ = 0;
};

}  // namespace toolbox
