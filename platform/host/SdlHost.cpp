#include "host/SdlHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolbox {

namespace {

HostModifiers modifiersOf(Uint16 mod) {
    return HostModifiers{(mod & (KMOD_CTRL | KMOD_GUI)) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0};
}

HostModifiers currentModifiers() { return modifiersOf(static_cast<Uint16>(SDL_GetModState())); }

// The character a key stands for: ASCII for the printable keys, the classic control codes
// for the others; 0 for keys that have none.
uint8_t characterOf(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_RETURN: return 0x0D;
    case SDLK_KP_ENTER: return 0x03;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_TAB: return 0x09;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_DELETE: return 0x7F;
    case SDLK_LEFT: return 0x1C;
    case SDLK_RIGHT: return 0x1D;
    case SDLK_UP: return 0x1E;
    case SDLK_DOWN: return 0x1F;
    default: break;
    }
    if (key.sym < 0x20 || key.sym > 0x7E) return 0;
    auto c = static_cast<uint8_t>(key.sym);
    if ((key.mod & KMOD_SHIFT) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    return c;
}

// SDL's drivers that show nothing to anyone; the program would run on, unseen.
bool isInvisible(const char* driver) {
    const std::string name = driver;
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

// The first of SDL's video drivers that reaches a display, unless SDL_VIDEODRIVER names one.
bool startVideo(std::string& cause) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        cause = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    if (SDL_getenv("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        cause = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    cause = "cannot open the display: no display server found (is DISPLAY or WAYLAND_DISPLAY set?)";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (isInvisible(driver)) continue;
        // libwayland would print its own complaint when there is no compositor to reach.
        if (std::string(driver) == "wayland" && !SDL_getenv("WAYLAND_DISPLAY")) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Host> SdlHost::open(std::string& cause) {
    std::unique_ptr<SdlHost> host(new SdlHost);
    if (!host->start(cause)) return nullptr;
    return host;
}

bool SdlHost::start(std::string& cause) {
    // Through the window surface, not a renderer: only then do partial updates stay partial.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!startVideo(cause)) return false;
    SDL_Rect main;
    if (SDL_GetDisplayBounds(0, &main) != 0) {
        cause = std::string("cannot read the main display: ") + SDL_GetError();
        return false;
    }
    window_.reset(SDL_CreateWindow("barslide", main.x, main.y, main.w, main.h,
                                   SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN));
    if (!window_) {
        cause = std::string("cannot make the screen window: ") + SDL_GetError();
        return false;
    }
    // Our own pixels: the window's surface goes away whenever the window is resized.
    shadow_.reset(SDL_CreateRGBSurfaceWithFormat(0, main.w, main.h, 32, SDL_PIXELFORMAT_RGB888));
    if (!shadow_) {
        cause = std::string("cannot make the screen buffer: ") + SDL_GetError();
        return false;
    }
    screen_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, shadow_->w, shadow_->h,
                                           static_cast<uint32_t*>(shadow_->pixels), shadow_->pitch));
    if (!screen_) {
        cause = "cannot wrap the screen's pixels";
        return false;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) {
        cause = std::string("cannot reach the screen window's pixels: ") + SDL_GetError();
        return false;
    }
    // The screen starts black, not with whatever the display showed beneath the new window.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_ShowWindow(window_.get());
    SDL_UpdateWindowSurface(window_.get());
    rects_.reserve(64);
    return true;
}

void SdlHost::present(std::span<const pixman_box32_t> boxes) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    rects_.clear();
    for (const auto& b : boxes) {
        SDL_Rect r{b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1};
        SDL_Rect to = r;
        SDL_BlitSurface(shadow_.get(), &r, surface, &to);
        rects_.push_back(r);
    }
    if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), static_cast<int>(rects_.size()));
}

std::optional<HostInput> SdlHost::waitInput(std::optional<Instant> deadline) {
    for (;;) {
        SDL_Event event;
        int got;
        if (!deadline) {
            got = SDL_WaitEvent(&event);
        } else {
            const auto left = std::chrono::duration<double, std::milli>(*deadline - Clock::now()).count();
            // Rounded up, so that the wait does not end just short of the deadline and spin.
            const double ms = std::min<double>(std::ceil(left), std::numeric_limits<int>::max());
            got = left <= 0 ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, static_cast<int>(ms));
        }
        if (!got) {
            if (!deadline || Clock::now() >= *deadline) return std::nullopt;
            continue;
        }
        if (auto input = translate(event)) return input;
    }
}

std::optional<HostInput> SdlHost::translate(const SDL_Event& event) const {
    switch (event.type) {
    case SDL_QUIT: return QuitRequest{};
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const uint8_t c = characterOf(event.key.keysym);
        if (!c) return std::nullopt;
        const auto phase = event.type == SDL_KEYUP ? KeyInput::Phase::up
                           : event.key.repeat     ? KeyInput::Phase::repeat
                                                  : KeyInput::Phase::down;
        return KeyInput{phase, c, modifiersOf(event.key.keysym.mod)};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
        return MouseInput{event.type == SDL_MOUSEBUTTONDOWN ? MouseInput::Phase::down : MouseInput::Phase::up,
                          event.button.x, event.button.y, currentModifiers()};
    case SDL_MOUSEMOTION:
        return MouseInput{MouseInput::Phase::move, event.motion.x, event.motion.y, currentModifiers()};
    case SDL_WINDOWEVENT:
        // The display server lost what it showed of us, or gave us a new surface: show it all again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            if (SDL_Surface* surface = SDL_GetWindowSurface(window_.get())) {
                SDL_BlitSurface(shadow_.get(), nullptr, surface, nullptr);
                SDL_UpdateWindowSurface(window_.get());
            }
        return std::nullopt;
    default: return std::nullopt;
    }
}

void SdlHost::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlHost::restore() {
    SDL_ShowCursor(SDL_ENABLE);
    if (window_) SDL_HideWindow(window_.get());
}

}  // namespace toolbox
