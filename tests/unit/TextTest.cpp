/*
 * Checks line breaking and glyph drawing with the system font, each by one test body run over a
 * table of cases. The breaking test compares the words of all returned lines with those of the
 * source text, and takes only the number of lines from the table. The drawing test paints text
 * through a clip over its left half, then judges each pixel by its colour alone.
 */
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/Font.h"

namespace {

// Splits at any white space, line ends included, so the words compare equal wherever the breaks
// fall.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

struct Breaking {
    const char* name;
    const char* text;
    int width;
    size_t lines;
};

void PrintTo(const Breaking& c, std::ostream* os) { *os << c.name; }

class LineBreaksTest : public ToolboxTest, public ::testing::WithParamInterface<Breaking> {};

// Every word is kept, in order; a line is wider than the width only when it is one word.
TEST_P(LineBreaksTest, FillsLinesUpToTheWidth) {
    const toolbox::Font* font = toolbox::systemFont();
    ASSERT_NE(font, nullptr);
    const Breaking& c = GetParam();

    const auto lines = toolbox::breakLines(*font, c.text, c.width);

    std::vector<std::string> kept;
    for (const auto line : lines) {
        const auto words = wordsOf(line);
        if (words.size() > 1) {
            EXPECT_LE(font->width(line), c.width) << line;
        }
        kept.insert(kept.end(), words.begin(), words.end());
    }
    EXPECT_EQ(kept, wordsOf(c.text));
    EXPECT_EQ(lines.size(), c.lines);
}

// Widths of 10000 and 1 keep the counts independent of the font. In the third text \r\n is one
// line end and \n\n leaves an empty line, which makes five: barslide, Four bars, slide., nothing,
// End. Text without words still gives one line.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaksTest,
    ::testing::Values(Breaking{"AllOnOneWideLine", "Four white bars slide across a black screen.", 10000, 1},
                      Breaking{"AWordALineWhenNarrow", "Four white bars slide across a black screen.", 1, 8},
                      Breaking{"EveryLineEndBreaks", "barslide\rFour bars\r\nslide.\n\nEnd", 10000, 5},
                      Breaking{"OnlySpaces", "   ", 100, 1}, Breaking{"Empty", "", 100, 1}),
    caseName);

// Sums the differences of the low three bytes and ignores the top one: black to white is 3 * 255 =
// 765, red to blue 510.
int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) d += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    return d;
}

struct Ink {
    const char* name;
    uint32_t ink, paper;
};

void PrintTo(const Ink& c, std::ostream* os) { *os << c.name; }

class FontDrawTest : public ToolboxTest, public ::testing::WithParamInterface<Ink> {};

// The glyphs' coverage is what gets the ink: the paper between and around them stays, in
// every colour, and nothing is drawn outside the clip.
TEST_P(FontDrawTest, InksOnlyTheGlyphsInsideTheClip) {
    const toolbox::Font* font = toolbox::systemFont();
    ASSERT_NE(font, nullptr);
    const uint32_t ink = GetParam().ink, paper = GetParam().paper;
    const std::string text = "OK barslide";
    const int width = font->width(text), height = font->height();
    toolbox::Surface surface(width + 20, height + 20, paper);

    font->draw(surface, 10, 10, text, ink, toolbox::Region(0, 0, 10 + width / 2, height + 20));

    int inked = 0, touched = 0, outside = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const uint32_t p = surface.pixel(x, y) | 0xFF000000u;
            if (p == paper) continue;
            ++touched;
            // Blended edge pixels are touched too, but count as ink only when nearer to the ink
            // than to the paper.
            if (distance(p, ink) < distance(p, paper)) ++inked;
            if (x >= 10 + width / 2) ++outside;
        }
    EXPECT_GT(inked, 20) << "hardly any ink";
    // The bound is half of the part of the text's box that the clip lets through, so filling in
    // the paper around the glyphs would exceed it.
    EXPECT_LT(touched, width / 2 * height / 2) << "more than half the text's box changed";
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, FontDrawTest,
    ::testing::Values(Ink{"BlackOnWhite", toolbox::pixelOf(0, 0, 0), toolbox::pixelOf(0xFFFF, 0xFFFF, 0xFFFF)},
                      Ink{"WhiteOnBlack", toolbox::pixelOf(0xFFFF, 0xFFFF, 0xFFFF), toolbox::pixelOf(0, 0, 0)},
                      Ink{"RedOnBlue", toolbox::pixelOf(0xFFFF, 0, 0), toolbox::pixelOf(0, 0, 0xFFFF)}),
    caseName);
