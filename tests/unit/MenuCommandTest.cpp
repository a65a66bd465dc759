// The program's menu bar and menu commands, on the headless Toolbox.
#include <sys/wait.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "MenuFixture.h"
#include "main.h"

int BarslideMain(int argc, char* argv[]);

namespace {

bool failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

std::vector<std::string> itemTexts(SInt16 menu) {
    std::vector<std::string> texts;
    const toolbox::Menu* m = toolbox::Toolbox::get().menus.menu(menu);
    for (int i = 1; m && i <= m->count(); ++i) texts.push_back(m->item(i)->text);
    return texts;
}

}  // namespace

class ProgramMenuTest : public ToolboxTest {
protected:
    toolbox::Toolbox& tb() { return toolbox::Toolbox::get(); }

    // The start-up up to the menus, as main does it.
    void startUp() {
        HideMenuBar();
        MakeWindow();
        MakeMenu();
    }
};

TEST_F(ProgramMenuTest, ItsResourcesHoldWhatTheProgramReliesOn) {
    const auto& r = tb().resources;
    ASSERT_NE(r.menuBar(128), nullptr);
    EXPECT_EQ(*r.menuBar(128), (std::vector<SInt16>{128, 129, 130}));
    const toolbox::Menu file(*r.menu(128));
    ASSERT_GE(file.count(), 11);
    EXPECT_NE(file.item(1)->text.find("About"), std::string::npos);
    // Both commands can be reached from the keyboard, the bar being hidden, and neither takes
    // the key of the platform's Quit.
    for (int item : {1, 11}) {
        EXPECT_TRUE(file.choosable(item)) << item;
        EXPECT_NE(file.item(item)->key, 0) << item;
        EXPECT_NE(file.item(item)->key & ~0x20, 'Q') << item;
    }
    EXPECT_GE(r.menu(129)->items.size(), 11u);
    ASSERT_NE(r.menu(130), nullptr);
    const auto* about = r.alert(200);
    ASSERT_NE(about, nullptr);
    int buttons = 0;
    bool named = false;
    for (const auto& item : about->items) {
        buttons += item.kind == toolbox::AlertItemResource::Kind::button;
        named |= item.text.find("barslide") != std::string::npos;
    }
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(named);
}

struct Command {
    const char* name;
    SInt32 menuResult;
    bool showsAlert;
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class DoMenuCommandTable : public ProgramMenuTest, public ::testing::WithParamInterface<Command> {};

TEST_P(DoMenuCommandTable, RemovesTheHighlightAfterEveryCommandThatReturns) {
    startUp();
    HiliteMenu(128);
    ASSERT_EQ(tb().menus.highlighted(), 128);
    // Return dismisses the About alert; the other commands never read it.
    host().inject(toolbox::KeyInput{toolbox::KeyInput::Phase::down, 0x0D, {}});
    const size_t presents = host().presentCount(), windows = tb().windows.frontToBack().size();

    DoMenuCommand(GetParam().menuResult);

    EXPECT_EQ(tb().menus.highlighted(), 0);
    EXPECT_FALSE(gQuitFlag);
    if (!GetParam().showsAlert) {
        // Nothing else happened: nothing reached the screen, no window came or went.
        EXPECT_EQ(host().presentCount(), presents);
        EXPECT_EQ(tb().windows.frontToBack().size(), windows);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DoMenuCommandTable,
                         ::testing::Values(Command{"About", menuResult(128, 1), true},
                                           Command{"FileOther", menuResult(128, 2), false},
                                           Command{"FileTen", menuResult(128, 10), false},
                                           Command{"Edit", menuResult(129, 1), false},
                                           Command{"EditEleven", menuResult(129, 11), false},
                                           Command{"Window", menuResult(130, 1), false},
                                           Command{"OtherMenu", menuResult(131, 1), false},
                                           Command{"ApplicationMenu", menuResult(-16384, 1), false},
                                           Command{"NothingChosen", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramMenuTest, QuitNowEndsTheProcessWithoutTheQuitFlag) {
    startUp();
    EXPECT_EXIT(
        {
            gQuitFlag = false;
            DoMenuCommand(menuResult(128, 11));
            std::exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(ProgramMenuTest, MissingMenuBarEndsStartUpWithOneLineOnStderr) {
    std::string error;
    ASSERT_TRUE(tb().resources.load(R"({"menus":[{"id":128,"title":"File","items":[]}]})", error)) << error;
    EXPECT_EXIT(BarslideMain(0, nullptr), failed, "^[^\n]*menu bar 128[^\n]*\n$");
}

TEST_F(ProgramMenuTest, CommandQReachesTheQuitHandler) {
    Initialize();
    startUp();
    host().inject(toolbox::KeyInput{toolbox::KeyInput::Phase::down, 'q', {.command = true}});
    EventRecord event;
    for (int i = 0; i < 2 && !gQuitFlag; ++i) {
        ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
        DoEvent(&event);
    }
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_TRUE(gQuitFlag);
    EXPECT_EQ(tb().menus.highlighted(), 0);
}

// Menu 129 with twelve items tells which item each deletion took.
class AquaDeletion : public ProgramMenuTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ProgramMenuTest::SetUp();
        std::string items, error;
        for (const char* t : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                              "twelve"})
            items += std::string(items.empty() ? "" : ",") + R"({"text":")" + t + R"("})";
        const std::string text = R"({"menuBars":[{"id":128,"menus":[128,129,130]}],"menus":[
            {"id":128,"title":"File","items":[{"text":"About"}]},
            {"id":129,"title":"Edit","items":[)" + items + R"(]},
            {"id":130,"title":"Window","items":[]}]})";
        ASSERT_TRUE(tb().resources.load(text, error)) << error;
    }
};

TEST_P(AquaDeletion, TakesItemElevenThenItemTenOnlyUnderTheAquaLayout) {
    tb().menus.setAquaLayout(GetParam());
    startUp();
    std::vector<std::string> expected{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    if (!GetParam()) expected.insert(expected.end(), {"ten", "eleven"});
    expected.push_back("twelve");
    EXPECT_EQ(itemTexts(129), expected);
    EXPECT_EQ(itemTexts(128), std::vector<std::string>{"About"});
}

INSTANTIATE_TEST_SUITE_P(Both, AquaDeletion, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Aqua" : "Classic"; });
