// The Toolbox's one state object: the host and every manager, made on first use. The
// managers are its own: the API files reach them through state/Managers.h, one accessor
// each, and nothing else does.
#pragma once

#include <memory>
#include <string>

#include "dialogs/DialogManager.h"
#include "events/AppleEventManager.h"
#include "events/EventLoop.h"
#include "core/StartOptions.h"
#include "host/Host.h"
#include "menus/MenuManager.h"
#include "quickdraw/Cursor.h"
#include "quickdraw/RegionTable.h"
#include "resources/ResourceManager.h"
#include "state/Managers.h"
#include "text/Font.h"
#include "windows/Compositor.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class Toolbox {
public:
    explicit Toolbox(std::unique_ptr<Host> host);
    ~Toolbox();

    // The running Toolbox; the first call starts it on the display, as open() with no option.
    static Toolbox& get();
    // Starts the Toolbox on the display, as the command line chose: ends the process with one
    // line when no host can show it.
    static Toolbox& open(const StartOptions& options);
    // Starts the Toolbox afresh on the given host (tests and benchmarks use a headless one).
    static Toolbox& start(std::unique_ptr<Host> host);

    bool startedUp() const { return started_; }
    void failStartup(std::string cause);
    [[noreturn]] void exit();

private:
    friend AppleEventManager& appleEventManager();
    friend Compositor& compositor();
    friend Cursor& cursor();
    friend DialogManager& dialogManager();
    friend EventLoop& eventLoop();
    friend MenuManager& menuManager();
    friend RegionTable& regionTable();
    friend ResourceManager& resourceManager();
    friend Screen& screen();
    friend WindowManager& windowManager();
    friend const Font* systemFont();
    friend void startupDone();

    const Font* font();
    // The main screen has a new size or scale: the screen, the windows that covered it (all
    // windows' ports, at a new scale), the menu bar, the font and the alert follow, and
    // everything is presented again.
    void changeScreen(const ScreenChange& change);

    // The members are made in this order and end in the opposite one: each is handed those
    // declared before it.
    std::unique_ptr<Host> host_;
    // Before the managers, so that it outlives them: they are handed it when they draw text.
    std::unique_ptr<Font> font_;
    bool fontTried_ = false;
    ResourceManager resources_;
    Screen screen_;
    WindowManager windows_;
    Compositor compositor_;
    EventLoop events_;
    AppleEventManager appleEvents_;
    MenuManager menus_;
    DialogManager dialogs_;
    RegionTable regions_;
    Cursor cursor_;
    std::string startupFailure_;
    bool started_ = false;
};

}  // namespace toolbox
