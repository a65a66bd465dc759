// The cursor level: shown at 0, hidden below; each HideCursor needs a ShowCursor to undo it.
// The display is told only when the cursor's visibility changes, through `show`.
#pragma once

#include <functional>
#include <utility>

namespace toolbox {

class Cursor {
public:
    explicit Cursor(std::function<void(bool visible)> show) : show_(std::move(show)) {}

    void init() {
        level_ = 0;
        show_(true);
    }
    void hide() {
        if (--level_ == -1) show_(false);
    }
    void show() {
        if (level_ < 0 && ++level_ == 0) show_(true);
    }
    bool visible() const { return level_ >= 0; }

private:
    std::function<void(bool)> show_;
    int level_ = 0;
};

}  // namespace toolbox
