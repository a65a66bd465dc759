/*
 * Breaks sample texts with the system font and checks the lines that come back. Each line is split
 * into words again, and the words of all the lines together have to equal those of the whole text.
 * A row of the table gives the text, the width and the number of lines expected.
 */
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "text/LineBreaks.h"

namespace {

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

struct Breaking {
    const char* text;
    int width;
    size_t lines;
};

class LineBreaksTest : public ToolboxTest, public ::testing::WithParamInterface<Breaking> {};

// Every word is kept, in order; a line is wider than the width only when it is one word.
TEST_P(LineBreaksTest, FillsLinesUpToTheWidth) {
    const toolbox::Font* font = toolbox::Toolbox::get().systemFont();
    ASSERT_NE(font, nullptr);
    const auto& [text, width, expectedLines] = GetParam();

    const auto lines = toolbox::breakLines(*font, text, width);

    std::vector<std::string> kept;
    for (const auto line : lines) {
        const auto words = wordsOf(line);
        if (words.size() > 1) {
            EXPECT_LE(font->width(line), width) << line;
        }
        kept.insert(kept.end(), words.begin(), words.end());
    }
    EXPECT_EQ(kept, wordsOf(text));
    EXPECT_EQ(lines.size(), expectedLines);
}

// In the third text \r, \r\n and each \n end a line, \r\n counting once: four breaks make five
// lines, the fourth of them empty. Blank or empty text still gives one line.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaksTest,
    ::testing::Values(Breaking{"Four white bars slide across a black screen.", 10000, 1},
                      Breaking{"Four white bars slide across a black screen.", 1, 8},
                      Breaking{"barslide\rFour bars\r\nslide.\n\nEnd", 10000, 5},
                      Breaking{"   ", 100, 1}, Breaking{"", 100, 1}));
