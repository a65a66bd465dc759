/*
 * Runs an alert modally: it puts up an AlertBox and loops over the event queue until an item is
 * chosen, a quit is queued or the input runs out. runAlert() turns away alerts that cannot be
 * shown, runAlertBox() holds the loop, and itemChosenBy() turns one event into an item number,
 * with 0 for none yet. A press on a button is followed to its release by trackButton().
 */
#include "dialogs/DialogManager.h"

#include "dialogs/AlertBox.h"

#include <utility>

#include "core/OutOfMemory.h"

namespace toolbox {

namespace {

// What an alert reads; the rest of the input that comes while it is up is dropped.
constexpr EventMask kAlertInput = mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask;

constexpr char kReturn = 0x0D;
constexpr char kEnter = 0x03;
constexpr char kEscape = 0x1B;

}  // namespace

DialogManager::DialogManager(Screen& screen, WindowManager& windows, Compositor& compositor, EventLoop& events)
    : screen_(screen), windows_(windows), compositor_(compositor), events_(events) {}

DialogItemIndex DialogManager::runAlert(const AlertResource& alert, const Font* font) {
    // Empty or inverted bounds give -1 before a window is made, as does an alert too large for the
    // screen.
    if (alert.bounds.right <= alert.bounds.left || alert.bounds.bottom <= alert.bounds.top) return -1;
    if (!AlertBox::fitsOn(alert, screen_.bounds())) return -1;
    try {
        return runAlertBox(alert, font);
    } catch (const std::bad_alloc&) {
        outOfMemory("show the alert");
    }
}

DialogItemIndex DialogManager::runAlertBox(const AlertResource& alert, const Font* font) {
    AlertBox box(alert, font, screen_.bounds(), windows_, compositor_);
    // A timer's routine may show an alert of its own while this one is up.
    struct Shown {
        // Being declared after the box, this is destroyed before it, so shown_ goes back to the
        // outer alert, or null, while the box still exists.
        AlertBox*& slot;
        AlertBox* was;
        ~Shown() { slot = was; }
    } shown{shown_, std::exchange(shown_, &box)};
    for (;;) {
        if (events_.quitQueued()) return 0;
        // Answered for the user, as Escape would: the screen shrank under it.
        if (box.outgrown()) return box.cancelItem();
        EventRecord event;
        if (events_.take(kAlertInput, event)) {
            if (const DialogItemIndex item = itemChosenBy(box, event)) return item;
            continue;
        }
        // Reached only once the queue holds no alert input, so events already waiting are answered
        // first.
        if (events_.inputExhausted()) return 0;
        events_.pump();
    }
}

void DialogManager::screenChanged() {
    if (shown_) shown_->follow(screen_.bounds());
}

DialogItemIndex DialogManager::itemChosenBy(AlertBox& box, const EventRecord& event) {
    switch (event.what) {
    case keyDown:
        switch (static_cast<char>(event.message & charCodeMask)) {
        case kReturn:
        case kEnter: return box.defaultItem();
        case kEscape: return box.cancelItem();
        default: return 0;
        }
    case mouseDown: {
        const DialogItemIndex item = box.buttonAt(event.where);
        // Item 0, a click outside the buttons, is never tracked.
        return item && trackButton(box, item) ? item : 0;
    }
    // Key repeats end up here, so a Return held since before the alert cannot answer it.
    default: return 0;
    }
}

bool DialogManager::trackButton(AlertBox& box, DialogItemIndex item) {
    bool inside = true;
    box.press(item, true);
    for (;;) {
        const MouseInput m = events_.nextMouse();
        // Point takes the vertical coordinate first.
        const bool over = box.buttonAt(Point{static_cast<SInt16>(m.y), static_cast<SInt16>(m.x)}) == item;
        // Repaints only when the mouse crosses the button's edge. Let go outside, the button
        // yields false and the alert stays up.
        if (over != inside) box.press(item, inside = over);
        if (m.phase == MouseInput::Phase::up) return inside;
    }
}

}  // namespace toolbox
