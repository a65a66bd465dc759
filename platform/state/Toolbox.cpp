#include "state/Toolbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>

#include "core/ErrorLine.h"
#include "core/OutOfMemory.h"
#include "host/HostTable.h"

namespace toolbox {

namespace {

constexpr int kSystemFontSize = 13;  // points

// The one instance; everything else reaches the Toolbox's state through it.
std::unique_ptr<Toolbox> running;

// The end of the process gives everything back; tearing the host down then would talk to a
// display server that may be the reason for the exit, and hang there.
void abandonAtExit() { (void)running.release(); }

// Before the running Toolbox is past start-up, memory that cannot be had is a start-up
// failure, reported as ExitToShell reports one; otherwise core's fatal line follows.
void failStartupOutOfMemory(std::string_view what) {
    if (running && !running->startedUp()) {
        running->failStartup("cannot " + std::string(what) + ": out of memory");
        running->exit();
    }
}

Toolbox& install(std::unique_ptr<Host> host) {
    if (const std::string fault = Screen::sizeFault(host->screenWidth(), host->screenHeight()); !fault.empty()) {
        host->restore();
        fatal("cannot use the main screen: it is " + fault);
    }
    static const bool registered = std::atexit(abandonAtExit) == 0;
    (void)registered;
    setOutOfMemoryHandler(failStartupOutOfMemory);
    running = std::make_unique<Toolbox>(std::move(host));
    return *running;
}

}  // namespace

Toolbox::Toolbox(std::unique_ptr<Host> host)
    : host_(std::move(host)),
      screen_(*host_),
      windows_(screen_.bounds(), screen_.scale(), *host_),
      compositor_(*host_, screen_, windows_),
      events_(*host_, compositor_, windows_),
      menus_(screen_, windows_, compositor_, events_, resources_, [this] { return font(); }),
      dialogs_(screen_, windows_, compositor_, events_),
      regions_(windows_.gray()),
      cursor_([this](bool visible) { host_->setCursorVisible(visible); }) {
    compositor_.setTitleFont([this] { return font(); });
    events_.onScreenChange([this](const ScreenChange& change) { changeScreen(change); });
    if (const IconResource* icon = resources_.programIcon()) host_->setIcon(icon->width, icon->height, icon->pixels);
}

void Toolbox::changeScreen(const ScreenChange& change) {
    if (const std::string fault = Screen::sizeFault(change.width, change.height); !fault.empty())
        fatal("the main screen changed to " + fault);
    try {
        screen_.resize(change.width, change.height, change.scale);
        // Measured at the new scale before the menus lay their titles out again; a size FreeType
        // refuses leaves the text at the old one.
        if (font_) (void)font_->rescale(change.scale);
        windows_.resizeScreen(screen_.bounds(), change.scale);
        menus_.screenChanged();
        dialogs_.screenChanged();
        compositor_.screenChanged();
    } catch (const std::bad_alloc&) {
        outOfMemory("follow the screen to its new size");
    }
}

Toolbox::~Toolbox() = default;

Toolbox& Toolbox::get() { return running ? *running : open({}); }

Toolbox& Toolbox::open(const StartOptions& options) {
    std::string cause;
    auto host = openHost(options, cause);
    if (!host) fatal(cause);
    return install(std::move(host));
}

Toolbox& Toolbox::start(std::unique_ptr<Host> host) {
    running.reset();
    return install(std::move(host));
}

const Font* Toolbox::font() {
    if (!fontTried_) {
        fontTried_ = true;
        std::string cause;
        try {
            font_ = Font::open(kSystemFontSize, cause, screen_.scale());
        } catch (const std::bad_alloc&) {
            outOfMemory("open the font");
        }
        if (!font_)
            sayLine("no usable font: " + cause + "; text in menus and alerts cannot be drawn");
    }
    return font_.get();
}

void Toolbox::failStartup(std::string cause) {
    if (startupFailure_.empty()) startupFailure_ = std::move(cause);
}

void Toolbox::exit() {
    const bool failed = !startupFailure_.empty();
    if (failed) sayLine(startupFailure_);
    host_->restore();
    std::fflush(nullptr);
    std::exit(failed ? EXIT_FAILURE : EXIT_SUCCESS);
}

AppleEventManager& appleEventManager() { return Toolbox::get().appleEvents_; }
Compositor& compositor() { return Toolbox::get().compositor_; }
Cursor& cursor() { return Toolbox::get().cursor_; }
DialogManager& dialogManager() { return Toolbox::get().dialogs_; }
EventLoop& eventLoop() { return Toolbox::get().events_; }
MenuManager& menuManager() { return Toolbox::get().menus_; }
RegionTable& regionTable() { return Toolbox::get().regions_; }
ResourceManager& resourceManager() { return Toolbox::get().resources_; }
Screen& screen() { return Toolbox::get().screen_; }
WindowManager& windowManager() { return Toolbox::get().windows_; }
const Font* systemFont() { return Toolbox::get().font(); }

void failStartup(std::string cause) { Toolbox::get().failStartup(std::move(cause)); }

void startupDone() {
    Toolbox& toolbox = Toolbox::get();
    toolbox.startupFailure_.clear();
    if (toolbox.started_) return;
    toolbox.started_ = true;
    // What start-up made and dropped (the resource file's parse, the icon's sizes sent once)
    // lies free below what it kept, where freeing alone never gives it back; nothing allocates
    // per frame from here on, so those pages would stay the process's for good.
    malloc_trim(0);
}

void exitToShell() { Toolbox::get().exit(); }

}  // namespace toolbox
