// Rectangles with rounded corners, as the platform draws its buttons.
#pragma once

#include "quickdraw/Surface.h"

namespace toolbox {

// Fills `box` less its corners, each cut along a quarter circle of `radius`; what lies
// outside the surface is left out.
void fillRoundRect(Surface& target, const pixman_box32_t& box, int radius, uint32_t pixel);

// A rounded frame `pen` pixels wide along the inside of `box`; the inside is left alone.
void frameRoundRect(Surface& target, const pixman_box32_t& box, int radius, int pen, uint32_t pixel);

}  // namespace toolbox
