// Where a window dragged by the mouse goes: its content keeps its offset from the pointer,
// and the pointer counts as kept inside the limit, when there is one.
#pragma once

#include <algorithm>

#include "ToolboxTypes.h"

namespace toolbox {

class WindowDrag {
public:
    WindowDrag(const Rect& content, Point start, const Rect* limit)
        : origin_(content), start_(start), limit_(limit ? *limit : Rect{}), limited_(limit != nullptr) {}

    struct Corner {
        int left, top;
    };
    // The content's top-left corner (global) for the pointer at (x, y).
    Corner contentAt(int x, int y) const {
        if (limited_) {
            x = std::clamp<int>(x, limit_.left, std::max<int>(limit_.left, limit_.right - 1));
            y = std::clamp<int>(y, limit_.top, std::max<int>(limit_.top, limit_.bottom - 1));
        }
        return {origin_.left + x - start_.h, origin_.top + y - start_.v};
    }

private:
    Rect origin_;
    Point start_;
    Rect limit_;
    bool limited_;
};

}  // namespace toolbox
