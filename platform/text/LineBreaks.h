// Text broken into lines that fit a width, for the platform's own paragraphs (alert text).
#pragma once

#include <string_view>
#include <vector>

#include "text/Font.h"

namespace toolbox {

// Breaks at spaces, and always at a line feed or carriage return; a word wider than
// `width` gets a line of its own. The lines point into `text`.
std::vector<std::string_view> breakLines(const Font& font, std::string_view text, int width);

}  // namespace toolbox
