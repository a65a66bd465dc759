/*
 * Measures and draws menu text, with fallback sizes that keep the layout usable when there is no
 * font.
 */
#include "menus/MenuStyle.h"

#include <algorithm>

namespace toolbox::menustyle {

namespace {
constexpr int kWidthWithoutFont = 7;
constexpr int kMinItemHeight = 18;
}  // namespace

int textWidth(const Font* font, std::string_view text) {
    // Without a font "File" counts as 4 * 7 = 28 pixels wide.
    return font ? font->width(text) : kWidthWithoutFont * static_cast<int>(text.size());
}

int itemHeight(const Font* font) { return font ? std::max(kMinItemHeight, font->height() + 4) : kMinItemHeight; }

void drawText(const Canvas& screen, const Font* font, int x, int top, int bottom, std::string_view text, uint32_t ink,
              const Region& clip) {
    // Halves the spare height to centre the text; without a font nothing is drawn.
    if (font) font->draw(screen.surface(), x, top + (bottom - top - font->height()) / 2, text, ink, clip);
}

}  // namespace toolbox::menustyle
