// A system without a usable font: the Toolbox says so once, the first time text is to be
// measured or drawn, and not before; everything but the text works as before.
#include <chrono>
#include <string>

#include "Fixture.h"
#include "state/ProcessStart.h"
#include "main.h"
#include "text/Font.h"

using namespace std::chrono_literals;

class NoFontTest : public ToolboxTest {
    NoFonts noFonts_;
};

TEST_F(NoFontTest, OpeningFailsAndSaysWhy) {
    std::string cause;
    EXPECT_EQ(toolbox::Font::open(13, cause), nullptr);
    EXPECT_NE(cause.find("sans-serif"), std::string::npos) << cause;
}

struct Ending {
    const char* name;
    uint8_t key;  // with the Command key
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class NoFontProgramTest : public NoFontTest, public ::testing::WithParamInterface<Ending> {};

// The whole program as its main runs it, from the Toolbox's start: menu bar hidden, frames,
// then a key command that ends it. The font is never asked for, so the line that says there
// is none never comes.
TEST_P(NoFontProgramTest, RunsUntilAKeyEndsItWithoutAskingForAFont) {
    EXPECT_EXIT(
        {
            startToolbox(640, 480);
            host().injectAt(host().now() + 500ms,
                            toolbox::KeyInput{toolbox::KeyInput::Phase::down, GetParam().key, {.command = true}});
            ProgramMain(0, nullptr);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// Quit comes from the platform's application menu, Quit Now from the program's File menu,
// whose title a key command highlights.
INSTANTIATE_TEST_SUITE_P(Keys, NoFontProgramTest,
                         ::testing::Values(Ending{"Quit", 'q'}, Ending{"QuitNow", '.'}), caseName);
