// The system's font (found through fontconfig, drawn with SDL2_ttf), for the text that the
// platform itself draws: menus, alerts, window titles.
#pragma once

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/Handles.h"
#include "quickdraw/Region.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class Font {
public:
    // The system's sans-serif face at `pixelSize`; null with the reason when there is none.
    static std::unique_ptr<Font> open(int pixelSize, std::string& cause);

    int height() const;
    int width(std::string_view text) const;
    // Draws `text` with its top-left corner at (x, y), blended over what is there, only
    // inside `clip`.
    void draw(Surface& target, int x, int y, std::string_view text, uint32_t pixel, const Region& clip) const;

private:
    struct TtfFontClose {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    using TtfFont = std::unique_ptr<TTF_Font, TtfFontClose>;
    explicit Font(TtfFont font) : font_(std::move(font)) {}
    TtfFont font_;
};

}  // namespace toolbox
