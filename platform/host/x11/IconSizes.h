// The program's icon in the sizes task lists and window switchers pick from (16, 32, 48, 64 and
// 128 pixels square), as _NET_WM_ICON holds them: one after the other, each its width, its
// height and its pixels. A switcher that finds its size scales nothing, so nothing is blurred.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace toolbox {

// Each size drawn from the one picture `width` x `height` (a8r8g8b8, row by row) by nearest
// neighbour: a pixel takes the colour of the source pixel under its centre. At a whole multiple
// (32 to 64 or 128) every source pixel becomes a square of them; at 1.5 (32 to 48) source pixels
// alternate between one and two pixels wide, and at a half (32 to 16) every second is kept: no
// colour is made that the picture does not have, so every edge stays sharp.
std::vector<uint32_t> iconSizes(int width, int height, std::span<const uint32_t> pixels);

}  // namespace toolbox
