/*
 * Drives the menus of a headless host with mouse and key input, then compares results, highlighted
 * titles and screen pixels. For the mouse tests, a list of points becomes timed input that passes
 * through WaitNextEvent and FindWindow to MenuSelect, over a black window that shows whether the
 * menu cleaned up after itself. The key and layout tests need only an installed bar. Drawing
 * reaches the host's pixels only after a flush or a present, so the tests do that before they read
 * the screen.
 */
#include <chrono>
#include <vector>

#include "MenuFixture.h"
#include "quickdraw/Box.h"

using toolbox::MenuManager;
using toolbox::MouseInput;
using Phase = toolbox::MouseInput::Phase;

namespace {

// The screen pixel of a menu's paper.
constexpr uint32_t kPaper = 0xFFFFFFFFu;
// Alpha is in the top byte, then red, green and blue; FlushRedProc paints this colour as 0xFFFF,
// 0, 0 in 16-bit parts.
constexpr uint32_t kRed = 0xFFFF0000u;

}  // namespace

class MenuSelectTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ShowMenuBar();
        installBar();
        DrawMenuBar();
        // A black window under the menus, so that what they leave behind can be checked.
        Rect bounds = toolbox::screen().bounds();
        // The window begins under the bar, so it leaves the titles uncovered and a press on them
        // is found in the menu bar.
        bounds.top = MenuManager::kBarHeight;
        window_ = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, reinterpret_cast<WindowRef>(-1L), false, 0);
        SetPortWindowPort(window_);
        const RGBColor black{0, 0, 0};
        RGBBackColor(&black);
        EraseRect(GetWindowPortBounds(window_, &bounds));
        // EraseRect changes only the window's port; the flush brings the black to the screen,
        // where the tests look for it.
        QDFlushPortBuffer(GetWindowPort(window_), nullptr);
    }

    // Presses at the first point, moves through the others and lets go at the last, 10 ms
    // apart; the press comes out of WaitNextEvent and goes, as the program does, to MenuSelect.
    SInt32 drag(const std::vector<pixman_box32_t>& path) {
        // The whole gesture is queued before MenuSelect is called, as that call returns only after
        // the button is let go. Times count from one start, so four points come at 0, 10, 20 and
        // 30 ms. A path needs at least two points: a single one would be a press with no release.
        const auto start = host().now();
        for (size_t i = 0; i < path.size(); ++i) {
            const Phase phase = i == 0 ? Phase::down : i + 1 == path.size() ? Phase::up : Phase::move;
            host().injectAt(start + std::chrono::milliseconds(10 * i), mouse(phase, path[i]));
        }
        EventRecord event;
        EXPECT_TRUE(WaitNextEvent(mDownMask, &event, 1, nullptr));
        WindowRef found;
        // The first point of a path has to lie in the menu bar, or the press would not belong to
        // MenuSelect.
        EXPECT_EQ(FindWindow(event.where, &found), inMenuBar);
        return MenuSelect(event.where);
    }

    pixman_box32_t title(SInt16 menu) { return toolbox::menuManager().titleBox(menu); }
    pixman_box32_t item(SInt16 menu, int index) { return toolbox::menuManager().itemBox(menu, index); }

    WindowRef window_ = nullptr;
};

struct Choice {
    const char* name;
    std::vector<std::pair<SInt16, int>> path;  // (menu, item); item 0 is the menu's title
    SInt32 expected;
    SInt16 lit;  // the title highlighted afterwards
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class MenuSelectChooses : public MenuSelectTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(MenuSelectChooses, TheItemUnderTheMouseAtRelease) {
    std::vector<pixman_box32_t> path;
    // Menu 0 in a step means a point away from the menus, item 0 a title, and other numbers an
    // item.
    for (const auto& [menu, index] : GetParam().path)
        path.push_back(menu == 0 ? pixman_box32_t{600, 400, 601, 401} : index ? item(menu, index) : title(menu));
    // Finds the last real menu of the path, passing over menu 0: OffTheMenu ends with 5. The place
    // of that menu's first item is then checked, since this menu was down last.
    SInt16 last = 0;
    for (const auto& step : GetParam().path) last = step.first ? step.first : last;
    const auto covered = item(last, 1);

    EXPECT_EQ(drag(path), GetParam().expected);
    EXPECT_EQ(toolbox::menuManager().highlighted(), GetParam().lit);

    // The menu reached the screen while it was down, and what it covered shows again.
    EXPECT_EQ(toolbox::menuManager().pulledDown(), nullptr);
    bool shown = false;
    // One present whose extents take in the item's whole box is enough to show that the menu was
    // drawn.
    for (const auto& p : host().presents()) shown |= toolbox::covers(p.extents, covered);
    EXPECT_TRUE(shown);
    EXPECT_EQ(host().pixel(covered.x1 + 2, covered.y1 + 2), kBlack);
}

// Only the point of release decides. LastItem passes over disabled item 3 and still gives 5 << 16
// | 4, or 327684, while a release on a separator, a disabled item, a title or nothing gives 0 and
// leaves no title lit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuSelectChooses,
    ::testing::Values(Choice{"FirstItem", {{5, 0}, {5, 1}}, menuResult(5, 1), 5},
                      Choice{"LastItem", {{5, 0}, {5, 3}, {5, 4}}, menuResult(5, 4), 5},
                      Choice{"Separator", {{5, 0}, {5, 2}}, 0, 0},
                      Choice{"DisabledItem", {{5, 0}, {5, 3}}, 0, 0},
                      Choice{"OnTitleOnly", {{5, 0}, {5, 0}}, 0, 0},
                      Choice{"IntoTheNextMenu", {{5, 0}, {6, 0}, {6, 1}}, menuResult(6, 1), 6},
                      Choice{"OffTheMenu", {{5, 0}, {5, 1}, {0, 0}}, 0, 0}),
    caseName);

// MenuSelect answers 0 as if nothing had been chosen; the choice shows only in the high-level
// event left in the queue, whose message holds the event's class.
TEST_F(MenuSelectTest, ApplicationMenuQuitPostsTheQuitEventAndChoosesNothing) {
    const SInt16 app = MenuManager::kApplicationMenu;
    EXPECT_EQ(drag({title(app), item(app, 1)}), 0);
    EXPECT_EQ(toolbox::menuManager().highlighted(), 0);
    EventRecord event;
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &event, 0, nullptr));
    EXPECT_EQ(event.message, kCoreEventClass);
}

// Set while the menu is down: red paint flushed over the whole window by a timer.
uint32_t gInsideMenu = 0, gBesideMenu = 0;
// The timer's one user data pointer carries the window, so the item's box and the host reach
// FlushRedProc through globals, which the test has to set before the drag.
pixman_box32_t gMenuItem;
toolbox::HeadlessHost* gHost = nullptr;

// Reads both pixels inside the callback, because the menu is gone by the time the drag returns.
// One lies 2 pixels inside the item's right edge, the other 20 pixels beyond it, at the same
// height.
void FlushRedProc(EventLoopTimerRef, void* inUserData) {
    WindowRef window = static_cast<WindowRef>(inUserData);
    Rect all;
    SetPortWindowPort(window);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(GetWindowPortBounds(window, &all));
    QDFlushPortBuffer(GetWindowPort(window), nullptr);
    gInsideMenu = gHost->pixel(gMenuItem.x2 - 2, gMenuItem.y1 + 1);
    gBesideMenu = gHost->pixel(gMenuItem.x2 + 20, gMenuItem.y1 + 1);
}

TEST_F(MenuSelectTest, WindowFlushedWhileTheMenuIsDownLeavesTheMenuAlone) {
    gHost = &host();
    gMenuItem = item(kFile, 4);
    EventLoopTimerRef timer;
    // Firing at 15 ms puts the flush between the second point at 10 ms and the release at 30 ms,
    // while the menu is down. The interval of 10 s keeps it from firing again during the drag.
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.015, 10.0, NewEventLoopTimerUPP(FlushRedProc), window_, &timer);
    drag({title(kFile), item(kFile, 1), item(kFile, 1), item(kFile, 1)});
    EXPECT_EQ(gInsideMenu, kPaper);
    EXPECT_EQ(gBesideMenu, kRed);
    // Once the menu is gone, the window shows there again.
    EXPECT_EQ(host().pixel(gMenuItem.x2 - 2, gMenuItem.y1 + 1), kRed);
}

TEST_F(MenuSelectTest, HiliteMenuInvertsTheTitleAndZeroRestoresIt) {
    const auto t = title(kEdit);
    HiliteMenu(kEdit);
    presentPending();
    EXPECT_EQ(host().pixel(t.x1 + 1, t.y1 + 1), kBlack);
    EXPECT_EQ(host().pixel(title(kFile).x1 + 1, t.y1 + 1), kPaper);
    HiliteMenu(0);
    presentPending();
    EXPECT_EQ(host().pixel(t.x1 + 1, t.y1 + 1), kPaper);
    EXPECT_EQ(toolbox::menuManager().highlighted(), 0);
}

struct KeyCase {
    char key;
    SInt32 expected;
};

// Prints the key as a number, since the table holds a NUL, which has no visible form.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << "key " << int(c.key); }

class MenuKeyMatches : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeyMatches, CommandKeysOfEitherCase) {
    installBar();
    EXPECT_EQ(MenuKey(GetParam().key), GetParam().expected);
    // The high word of the result is the menu, so a key that matches nothing expects 0 here as
    // well: no title highlighted.
    EXPECT_EQ(toolbox::menuManager().highlighted(), HiWord(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuKeyMatches,
                         ::testing::Values(KeyCase{'o', menuResult(5, 1)}, KeyCase{'O', menuResult(5, 1)},
                                           KeyCase{'w', menuResult(5, 4)}, KeyCase{'c', menuResult(6, 1)},
                                           KeyCase{'p', 0},  // its item is disabled
                                           KeyCase{'z', 0}, KeyCase{'\0', 0}));

class MenuLayout : public MenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuLayout, GestaltAnswerAndApplicationMenuAgree) {
    const bool aqua = GetParam();
    toolbox::menuManager().setAquaLayout(aqua);
    installBar();
    SInt32 response = 0;
    EXPECT_EQ(Gestalt(gestaltMenuMgrAttr, &response), noErr);
    EXPECT_EQ((response & gestaltMenuMgrAquaLayoutMask) != 0, aqua);

    // The application menu comes first in the bar, and its Quit key sends the quit event.
    const auto app = toolbox::menuManager().titleBox(MenuManager::kApplicationMenu);
    // In the classic layout the application menu has no place in the bar, and its title box has no
    // width.
    EXPECT_EQ(app.x2 > app.x1, aqua);
    if (aqua) {
        EXPECT_LT(app.x2, toolbox::menuManager().titleBox(kFile).x2);
    }
    EXPECT_EQ(MenuKey('q'), 0);
    EventRecord event;
    // MenuKey answers 0 in both layouts, so only the posted event tells them apart.
    EXPECT_EQ(WaitNextEvent(highLevelEventMask, &event, 0, nullptr), aqua);
    if (aqua) {
        EXPECT_EQ(event.message, kCoreEventClass);
        // The event's ID travels in the point, its high half in v and its low half in h. The casts
        // to UInt16 keep a negative coordinate from spreading its sign into the other half.
        EXPECT_EQ(static_cast<UInt32>(UInt16(event.where.v)) << 16 | UInt16(event.where.h), kAEQuitApplication);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, MenuLayout, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Aqua" : "Classic"; });

TEST_F(MenuTest, GestaltKnowsNoOtherSelector) {
    // A value set beforehand shows that an unknown selector leaves the response as it was.
    SInt32 response = 1234;
    EXPECT_EQ(Gestalt(0x71717171, &response), gestaltUndefSelectorErr);
    EXPECT_EQ(response, 1234);
}

TEST_F(MenuTest, MissingMenuBarGivesNull) { EXPECT_EQ(GetNewMBar(2), nullptr); }

// A wider screen gets a menu bar as wide as it.
TEST_F(MenuSelectTest, TheMenuBarSpansAScreenThatGrew) {
    host().resizeScreen(1024, 480);
    EventRecord e;
    // The new size is taken in while the program waits for events; whether that call also returns
    // an event does not matter here.
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    presentPending();
    EXPECT_EQ(host().pixel(1000, 2), kPaper);
    EXPECT_EQ(host().pixel(1000, MenuManager::kBarHeight - 1), kBlack) << "the bar's lower edge";
}
