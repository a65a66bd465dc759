// The program's menu bar and menu commands, on the headless Toolbox.
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "MenuFixture.h"
#include "state/ProcessStart.h"
#include "main.h"

using namespace std::chrono_literals;

namespace {

// Death by a signal gives false here: the process has to end by itself, with any status but 0.
bool failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

// Menu items are numbered from 1. A menu that does not exist gives an empty list, since the loop's
// condition tests the pointer before using it.
std::vector<std::string> itemTexts(SInt16 menu) {
    std::vector<std::string> texts;
    const toolbox::Menu* m = toolbox::menuManager().menu(menu);
    for (int i = 1; m && i <= m->count(); ++i) texts.push_back(m->item(i)->text);
    return texts;
}

// The windows on the screen, front first, as they are when a timer fires, once.
struct WindowsSeen {
    // Empty until the timer has fired, which tells a command that returned too early from a screen
    // without windows.
    std::optional<std::vector<Rect>> contents;
};

// The user data is the caller's WindowsSeen, which has to outlive any wait in which the timer can
// fire.
void lookAtWindows(EventLoopTimerRef, void* inUserData) {
    auto& seen = static_cast<WindowsSeen*>(inUserData)->contents.emplace();
    for (const auto& w : toolbox::windowManager().frontToBack()) seen.push_back(w->content());
}

}  // namespace

// startUp is left to each test instead of SetUp, so that a test can first load other resources or
// choose the menu layout, both of which have to be in place before MakeMenu runs.
class ProgramMenuTest : public ToolboxTest {
protected:

    // The start-up up to the menus, as main does it.
    void startUp() {
        HideMenuBar();
        MakeWindow();
        MakeMenu();
    }
};

TEST_F(ProgramMenuTest, ItsResourcesHoldWhatTheProgramReliesOn) {
    const auto& r = toolbox::resourceManager();
    ASSERT_NE(r.menuBar(128), nullptr);
    EXPECT_EQ(*r.menuBar(128), (std::vector<SInt16>{128, 129, 130}));
    // A menu built straight from the resource answers for its items without the start-up having
    // run.
    const toolbox::Menu file(*r.menu(128));
    // Fatal, because item 11 is read below.
    ASSERT_GE(file.count(), 11);
    EXPECT_NE(file.item(1)->text.find("About"), std::string::npos);
    // Both commands can be reached from the keyboard, the bar being hidden, and neither takes
    // the key of the platform's Quit.
    for (int item : {1, 11}) {
        EXPECT_TRUE(file.choosable(item)) << item;
        EXPECT_NE(file.item(item)->key, 0) << item;
        // Clearing bit 0x20 folds lower case into upper: 'q' is 0x71 and becomes 0x51, 'Q', so
        // either spelling of the key is caught.
        EXPECT_NE(file.item(item)->key & ~0x20, 'Q') << item;
    }
    // The start-up may delete items 11 and 10 of this menu, so both have to exist.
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

// menuResult carries the menu's ID in its high 16 bits and the item in its low 16: menu 128, item
// 2 is 0x00800002.
struct Command {
    const char* name;
    SInt32 menuResult;
    bool showsAlert;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// struct's raw bytes.
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class DoMenuCommandTable : public ProgramMenuTest, public ::testing::WithParamInterface<Command> {};

TEST_P(DoMenuCommandTable, RemovesTheHighlightAfterEveryCommandThatReturns) {
    startUp();
    // The command is called directly, with no menu choice before it, so the test sets the
    // highlight that the command has to remove.
    HiliteMenu(128);
    ASSERT_EQ(toolbox::menuManager().highlighted(), 128);
    // The About alert is to be up 100 ms on, and Return dismisses it 100 ms later; the other
    // commands return before either.
    WindowsSeen seen;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0, lookAtWindows, &seen, nullptr);
    host().injectAt(host().now() + 200ms, toolbox::KeyInput{toolbox::KeyInput::Phase::down, 0x0D, {}});
    // Both counts are taken after the start-up, whose own window and drawing would otherwise be
    // counted against the command.
    const size_t presents = host().presentCount(), windows = toolbox::windowManager().frontToBack().size();
    const auto start = host().now();

    DoMenuCommand(GetParam().menuResult);

    EXPECT_EQ(toolbox::menuManager().highlighted(), 0);
    EXPECT_EQ(toolbox::windowManager().frontToBack().size(), windows) << "no window came or stayed";
    if (GetParam().showsAlert) {
        // Fatal, as the lines below read the contents.
        ASSERT_TRUE(seen.contents) << "returned before the alert could have been seen";
        ASSERT_EQ(seen.contents->size(), windows + 1) << "no window in front of the program's";
        // The one in front is the alert's: of its size, over the program's full-screen window.
        const Rect& bounds = toolbox::resourceManager().alert(200)->bounds;
        const Rect& front = seen.contents->front();
        EXPECT_EQ(front.right - front.left, bounds.right - bounds.left);
        EXPECT_EQ(front.bottom - front.top, bounds.bottom - bounds.top);
        // Dividing by 1ms gives whole milliseconds on the host's clock, the fraction dropped.
        EXPECT_EQ((host().now() - start) / 1ms, 200) << "returned before Return dismissed the alert, or after";
    } else {
        // Nothing else happened: no wait, no quit, nothing reached the screen.
        EXPECT_EQ((host().now() - start) / 1ms, 0);
        EXPECT_FALSE(gQuitFlag);
        EXPECT_EQ(host().presentCount(), presents);
    }
}

// File item 11 is absent because it ends the process and has a test of its own. Menu -16384 makes
// the result negative, 0xC0000001, and 0 stands for no choice at all; the highlight has to go in
// these cases too.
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
                         caseName);

TEST_F(ProgramMenuTest, QuitNowEndsTheProcessWithoutTheQuitFlag) {
    startUp();
    // The statement runs in a child process, so neither the exit nor the flag touches this one.
    // Had the command returned, status 3 would fail the test; the pattern demands an empty stderr.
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
    // These resources hold menu 128 but no menu bar, so it is the bar's lookup that fails.
    ASSERT_TRUE(toolbox::resourceManager().load(R"({"menus":[{"id":128,"title":"File","items":[]}]})", error)) << error;
    EXPECT_EXIT(ProgramMain(0, nullptr), failed, "^[^\n]*menu bar 128[^\n]*\n$");
}

TEST_F(ProgramMenuTest, CommandQReachesTheQuitHandler) {
    Initialize();
    startUp();
    host().inject(toolbox::KeyInput{toolbox::KeyInput::Phase::down, 'q', {.command = true}});
    EventRecord event;
    // Two events at most may pass before the flag is set, and each round must deliver one. The
    // last has to be a high-level event, so the key alone did not set the flag.
    for (int i = 0; i < 2 && !gQuitFlag; ++i) {
        ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
        DoEvent(&event);
    }
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_TRUE(gQuitFlag);
    EXPECT_EQ(toolbox::menuManager().highlighted(), 0);
}

// Menu 129 with twelve items tells which item each deletion took.
class AquaDeletion : public ProgramMenuTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ProgramMenuTest::SetUp();
        std::string items, error;
        // Each item's text is its own number, so the texts that remain show which positions were
        // deleted.
        for (const char* t : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
                              "twelve"})
            items += std::string(items.empty() ? "" : ",") + R"({"text":")" + t + R"("})";
        const std::string text = R"({"menuBars":[{"id":128,"menus":[128,129,130]}],"menus":[
            {"id":128,"title":"File","items":[{"text":"About"}]},
            {"id":129,"title":"Edit","items":[)" + items + R"(]},
            {"id":130,"title":"Window","items":[]}]})";
        ASSERT_TRUE(toolbox::resourceManager().load(text, error)) << error;
    }
};

// The order matters because a deletion moves later items up. Taking 11 and then 10 removes
// "eleven" and "ten" and leaves "twelve"; taking 10 first would move "twelve" to position 11, and
// the second deletion would remove it and leave "eleven".
TEST_P(AquaDeletion, TakesItemElevenThenItemTenOnlyUnderTheAquaLayout) {
    toolbox::menuManager().setAquaLayout(GetParam());
    startUp();
    std::vector<std::string> expected{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    if (!GetParam()) expected.insert(expected.end(), {"ten", "eleven"});
    expected.push_back("twelve");
    EXPECT_EQ(itemTexts(129), expected);
    // The File menu, with its single item, has to come through either layout unchanged.
    EXPECT_EQ(itemTexts(128), std::vector<std::string>{"About"});
}

INSTANTIATE_TEST_SUITE_P(Both, AquaDeletion, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Aqua" : "Classic"; });
