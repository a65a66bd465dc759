// An alert on the screen: a window in front of all others, centred on the main screen, with
// the alert's items drawn into its port. It shows while the object lives, centred again
// whenever the screen changes; when it goes, what it covered shows again.
#pragma once

#include "Dialogs.h"
#include "resources/ResourceFile.h"
#include "text/Font.h"
#include "windows/Compositor.h"
#include "windows/WindowManager.h"

namespace toolbox {

class AlertBox {
public:
    // `font` may be null: the text is then left out and the buttons still work.
    AlertBox(const AlertResource& alert, const Font* font, const Rect& screen, WindowManager& windows,
             Compositor& compositor);
    ~AlertBox();
    AlertBox(const AlertBox&) = delete;
    AlertBox& operator=(const AlertBox&) = delete;

    const Window& window() const { return window_; }

    // The item number of the button at a global point, 0 when there is none.
    DialogItemIndex buttonAt(Point where) const;
    // What Return and Enter choose: the first button, or item 1 when there is none, so that
    // every alert can be dismissed from the keyboard.
    DialogItemIndex defaultItem() const;
    // What Escape chooses: the second button, or the default one when there is no second.
    DialogItemIndex cancelItem() const;

    // Shows a button held down (inverted) or released, on the screen at once.
    void press(DialogItemIndex item, bool pressed);
    // Whether the alert's content fits on `screen` whole. One that does not would hide its
    // buttons and, on a screen smaller than itself, every pixel of the screen, while it waits
    // for an answer nobody can see to give.
    static bool fitsOn(const AlertResource& alert, const Rect& screen);
    // The screen changed size or scale under the alert (its port is at the new scale): it
    // moves to the middle of `screen` and paints itself again; where it was is composed afresh.
    // A screen it no longer fits on leaves it where it is, outgrown().
    void follow(const Rect& screen);
    bool outgrown() const { return outgrown_; }

private:
    // Every item, on white; the first button is the default one.
    void paint();
    void paintText(const AlertItemResource& item);
    void paintButton(const AlertItemResource& item, bool isDefault, bool pressed);
    void flushItem(const AlertItemResource& item);

    const AlertResource& alert_;
    const Font* font_;
    WindowManager& windows_;
    Compositor& compositor_;
    Window& window_;
    bool outgrown_ = false;
};

}  // namespace toolbox
