// The host on SDL2: a borderless full-screen window on the main display whose surface is
// the screen, presented rectangle by rectangle.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Handles.h"
#include "host/Host.h"

namespace toolbox {

class SdlHost : public Host {
public:
    static std::unique_ptr<Host> open(std::string& cause);

    pixman_image_t* screen() override { return screen_.get(); }
    void present(std::span<const pixman_box32_t> boxes) override;
    std::optional<HostInput> waitInput(std::optional<Instant> deadline) override;
    Instant now() const override { return Clock::now(); }
    void setCursorVisible(bool visible) override;
    void restore() override;

private:
    SdlHost() = default;
    bool start(std::string& cause);
    std::optional<HostInput> translate(const SDL_Event& event) const;

    // SDL goes after everything made with it.
    struct Video {
        ~Video() { SDL_Quit(); }
    } video_;
    SdlWindow window_;
    SdlSurface shadow_;
    PixmanImage screen_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace toolbox
