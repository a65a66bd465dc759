// The Toolbox's one state object: the host and every manager, made on first use.
#pragma once

#include <memory>
#include <string>

#include "dialogs/DialogManager.h"
#include "events/AppleEventManager.h"
#include "events/EventLoop.h"
#include "host/Host.h"
#include "menus/MenuManager.h"
#include "quickdraw/Cursor.h"
#include "quickdraw/RegionTable.h"
#include "resources/ResourceManager.h"
#include "text/Font.h"
#include "windows/Compositor.h"
#include "windows/Screen.h"
#include "windows/WindowManager.h"

namespace toolbox {

class Toolbox {
public:
    explicit Toolbox(std::unique_ptr<Host> host);
    ~Toolbox();

    // The running Toolbox; the first call starts it on the display.
    static Toolbox& get();
    // Starts the Toolbox afresh on the given host (tests and benchmarks use a headless one).
    static Toolbox& start(std::unique_ptr<Host> host);

    Host& host() { return *host_; }
    // The font for text the platform draws, opened on the first call; null when the system
    // has none (that call says so on stderr; text is then left out, nothing else changes).
    const Font* systemFont();

    // A failure that start-up cannot go on from; ExitToShell reports it.
    void failStartup(std::string cause);
    // The program is past start-up once it first waits for an event.
    void startupDone() {
        startupFailure_.clear();
        started_ = true;
    }
    bool startedUp() const { return started_; }
    [[noreturn]] void exit();

private:
    // The main screen has a new size: the screen, the windows that covered it and the menu
    // bar follow, and everything is presented again.
    void changeScreen(int width, int height);

    std::unique_ptr<Host> host_;
    // Before the managers, so that it outlives them: they are handed it when they draw text.
    std::unique_ptr<Font> font_;
    bool fontTried_ = false;

public:
    ResourceManager resources;
    Screen screen;
    WindowManager windows;
    Compositor compositor;
    EventLoop events;
    AppleEventManager appleEvents;
    MenuManager menus;
    DialogManager dialogs;
    RegionTable regions;
    Cursor cursor;
    GrafPtr currentPort = nullptr;

private:
    std::string startupFailure_;
    bool started_ = false;
};

}  // namespace toolbox
