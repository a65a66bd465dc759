#include <gtest/gtest.h>

#include "text/CharacterSet.h"

using toolbox::characterOf;
using toolbox::unicodeOf;

namespace {

struct Mapping {
    uint8_t character;
    char32_t unicode;
};

// Letters, punctuation and signs from each part of the upper half, and the slots that differ
// from the other Roman sets: the euro where the currency sign was, the no-break space, the logo.
TEST(CharacterSet, KnownCharactersMapBothWays) {
    for (const Mapping m : {Mapping{'A', U'A'}, Mapping{0x80, U'\u00C4'}, Mapping{0x8A, U'\u00E4'},
                            Mapping{0x8E, U'\u00E9'}, Mapping{0xA5, U'\u2022'}, Mapping{0xAA, U'\u2122'},
                            Mapping{0xB9, U'\u03C0'}, Mapping{0xCA, U'\u00A0'}, Mapping{0xC9, U'\u2026'},
                            Mapping{0xD0, U'\u2013'}, Mapping{0xD5, U'\u2019'}, Mapping{0xDB, U'\u20AC'},
                            Mapping{0xDE, U'\uFB01'}, Mapping{0xF0, U'\uE01E'}, Mapping{0xFF, U'\u02C7'}}) {
        EXPECT_EQ(unicodeOf(m.character), m.unicode) << std::hex << int(m.character);
        EXPECT_EQ(characterOf(m.unicode), m.character) << std::hex << unsigned(m.unicode);
    }
}

TEST(CharacterSet, EveryCharacterComesBack) {
    for (unsigned c = 0; c < 256; ++c) EXPECT_EQ(characterOf(unicodeOf(uint8_t(c))), c) << std::hex << c;
}

// Latin-1 characters the set does not hold, a CJK one, and one past Unicode's end give nothing.
TEST(CharacterSet, CodePointsOutsideTheSetGiveNothing) {
    for (const char32_t u : {U'\u00A4', U'\u00A6', U'\u00D7', U'\u00BD', U'\u4E2D', char32_t(0x110000)})
        EXPECT_EQ(characterOf(u), 0) << std::hex << unsigned(u);
}

}  // namespace
