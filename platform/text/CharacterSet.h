// The Toolbox's character set: ASCII below 0x80, and above it the Roman set's letters with
// accents, punctuation and signs. A table of its upper half, made once, at compile time.
#pragma once

#include <cstdint>

namespace toolbox {

// The Unicode code point of a character; every one of the 256 has one.
char32_t unicodeOf(uint8_t character);

// The character of a Unicode code point; 0 when the set has none for it (0 itself is NUL).
uint8_t characterOf(char32_t unicode);

}  // namespace toolbox
