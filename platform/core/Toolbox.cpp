/*
 * Builds the one Toolbox, hands it out and ends the process with it. get() opens a host on the
 * first call and afterwards returns the same instance; start() replaces that instance with one on
 * a given host. The constructor ties screen changes from the event loop to changeScreen(), which
 * takes the new size through the managers. A cause stored by failStartup() is what makes exit()
 * report failure.
 */
#include "core/Toolbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/ErrorLine.h"
#include "core/OutOfMemory.h"
#include "host/HostTable.h"

namespace toolbox {

namespace {

// The one instance; everything else reaches the Toolbox's state through it.
std::unique_ptr<Toolbox> running;

// The end of the process gives everything back; tearing the host down then would talk to a
// display server that may be the reason for the exit (Xlib exits when its connection
// breaks), and hang there.
void abandonAtExit() { (void)running.release(); }

Toolbox& install(std::unique_ptr<Toolbox> toolbox) {
    // A static local, so replacing the instance through start() does not register the handler
    // again.
    static const bool registered = std::atexit(abandonAtExit) == 0;
    (void)registered;
    running = std::move(toolbox);
    return *running;
}

}  // namespace

// Members are made in the order the header declares them, so each manager exists before another is
// handed a reference to it.
Toolbox::Toolbox(std::unique_ptr<Host> host)
    : host_(std::move(host)),
      screen(*host_),
      windows(screen.bounds(), *host_),
      compositor(*host_, screen, windows),
      events(*host_, compositor, windows),
      menus(screen, windows, compositor, events, resources, [this] { return systemFont(); }),
      dialogs(screen, windows, compositor, events),
      regions(windows) {
    compositor.setTitleFont([this] { return systemFont(); });
    events.onScreenChange([this](int width, int height) { changeScreen(width, height); });
    if (const IconResource* icon = resources.programIcon()) host_->setIcon(icon->width, icon->height, icon->pixels);
}

void Toolbox::changeScreen(int width, int height) {
    try {
        // The screen goes first: the window resize and the final recompose both read its new
        // bounds.
        screen.resize(width, height);
        windows.resizeScreen(screen.bounds());
        menus.screenChanged();
        compositor.screenChanged();
        compositor.recompose(Region::fromRect(screen.bounds()));
    } catch (const std::bad_alloc&) {
        outOfMemory("follow the screen to its new size");
    }
}

Toolbox::~Toolbox() = default;

Toolbox& Toolbox::get() {
    if (!running) {
        std::string cause;
        auto host = openHost(cause);
        if (!host) fatal(cause);
        install(std::make_unique<Toolbox>(std::move(host)));
    }
    return *running;
}

Toolbox& Toolbox::start(std::unique_ptr<Host> host) {
    // The old instance goes before the new one is made, so references got from get() earlier are
    // dead after this.
    running.reset();
    return install(std::make_unique<Toolbox>(std::move(host)));
}

const Font* Toolbox::systemFont() {
    if (!fontTried_) {
        // Set before the attempt, so a failure is remembered and its line is said once.
        fontTried_ = true;
        std::string cause;
        try {
            font_ = Font::open(13, cause);
        } catch (const std::bad_alloc&) {
            outOfMemory("open the font");
        }
        if (!font_)
            sayLine("no usable font: " + cause + "; text in menus and alerts cannot be drawn");
    }
    return font_.get();
}

void outOfMemory(std::string_view what) {
    try {
        if (running && !running->startedUp()) {
            running->failStartup("cannot " + std::string(what) + ": out of memory");
            running->exit();
        }
        fatal("out of memory: cannot " + std::string(what));
    } catch (...) {
        // Not even the line could be made.
        std::_Exit(EXIT_FAILURE);
    }
}

void Toolbox::failStartup(std::string cause) {
    if (startupFailure_.empty()) startupFailure_ = std::move(cause);
}

void Toolbox::exit() {
    const bool failed = !startupFailure_.empty();
    if (failed) sayLine(startupFailure_);
    // Has to be done here: the exit handler lets go of the Toolbox without running its destructor.
    host_->restore();
    std::fflush(nullptr);
    std::exit(failed ? EXIT_FAILURE : EXIT_SUCCESS);
}

}  // namespace toolbox
