// How menus look: colours, sizes, and text placed in them.
#pragma once

#include <string_view>

#include "quickdraw/Canvas.h"
#include "quickdraw/Region.h"
#include "text/Font.h"

namespace toolbox::menustyle {

constexpr uint32_t kPaper = kWhitePixel;
constexpr uint32_t kInk = kBlackPixel;
constexpr uint32_t kDisabledInk = pixelOf(0x8888, 0x8888, 0x8888);
constexpr uint32_t kRule = pixelOf(0xAAAA, 0xAAAA, 0xAAAA);
constexpr uint32_t kShadow = pixelOf(0x4444, 0x4444, 0x4444);

constexpr int kTitlePadding = 10;
constexpr int kItemPadding = 16;
constexpr int kKeyGap = 28;
constexpr int kSeparatorHeight = 9;
constexpr int kShadowWidth = 2;

// Without a font the text is left out, but every box keeps a size, so that the menus still
// open and choose where they would have.
int textWidth(const Font* font, std::string_view text);
int itemHeight(const Font* font);
// Draws `text` from `x`, centred between `top` and `bottom`.
void drawText(const Canvas& screen, const Font* font, int x, int top, int bottom, std::string_view text, uint32_t ink,
              const Region& clip);

}  // namespace toolbox::menustyle
