#include "text/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

namespace toolbox {

namespace {

struct SdlSurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;

// The file of the face fontconfig picks for "sans-serif".
std::string systemFontFile() {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

}  // namespace

std::unique_ptr<Font> Font::open(int pixelSize, std::string& cause) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        cause = std::string("cannot start the font renderer: ") + TTF_GetError();
        return nullptr;
    }
    const std::string file = systemFontFile();
    if (file.empty()) {
        cause = "no font found (fontconfig knows no sans-serif face)";
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        cause = "cannot open the font " + file + ": " + TTF_GetError();
        return nullptr;
    }
    return std::unique_ptr<Font>(new Font(TtfFont(font)));
}

int Font::height() const { return TTF_FontHeight(font_.get()); }

int Font::width(std::string_view text) const {
    int w = 0, h = 0;
    const std::string s(text);
    if (s.empty() || TTF_SizeUTF8(font_.get(), s.c_str(), &w, &h) != 0) return 0;
    return w;
}

void Font::draw(Surface& target, int x, int y, std::string_view text, uint32_t pixel, const Region& clip) const {
    const std::string s(text);
    if (s.empty()) return;
    const SDL_Color color{Uint8(pixel >> 16), Uint8(pixel >> 8), Uint8(pixel), 0xFF};
    SdlSurface rendered(TTF_RenderUTF8_Blended(font_.get(), s.c_str(), color));
    if (!rendered) return;
    SdlSurface argb(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return;
    // SDL_ttf's pixels are not premultiplied, as pixman's blending needs them: only their
    // coverage (alpha) is used, as the mask through which the colour is painted.
    const PixmanImage glyphs(pixman_image_create_bits(PIXMAN_a8r8g8b8, argb->w, argb->h,
                                                static_cast<uint32_t*>(argb->pixels), argb->pitch));
    const pixman_color_t ink{uint16_t((pixel >> 16 & 0xFF) * 0x101), uint16_t((pixel >> 8 & 0xFF) * 0x101),
                             uint16_t((pixel & 0xFF) * 0x101), 0xFFFF};
    const PixmanImage colour(pixman_image_create_solid_fill(&ink));
    if (!glyphs || !colour) return;
    Region area(x, y, x + argb->w, y + argb->h);
    area.intersect(clip);
    area.intersect(Region(0, 0, target.width(), target.height()));
    for (const auto& b : area.boxes())
        target.composite(colour.get(), glyphs.get(), 0, 0, b.x1 - x, b.y1 - y, b);
}

}  // namespace toolbox
