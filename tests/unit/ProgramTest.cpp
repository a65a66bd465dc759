// The program's shell: start-up pieces, the event loop and the dispatch.
#include <cstdio>
#include <cstdlib>

#include "Fixture.h"
#include "main.h"

using toolbox::MouseInput;

namespace {

// GetPort hands its result back through a pointer; returning it by value lets a test compare the
// current port inside a single EXPECT_EQ.
GrafPtr currentPort() {
    GrafPtr port;
    GetPort(&port);
    return port;
}

// Runs startProgram's steps only as far as the window. MakeMenu, DrawWindow and InstallTimer are
// left out, so a test that needs menus or a drawn window calls for them itself, and no program
// timer runs during the others.
class ProgramTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        Initialize();
        HideMenuBar();
        HideCursor();
        MakeWindow();
    }
};

}  // namespace

TEST_F(ProgramTest, MakeWindowCoversTheMainScreenInBlack) {
    EXPECT_EQ(gBounds.right, 640);
    EXPECT_EQ(gBounds.bottom, 480);
    EXPECT_EQ(currentPort(), GetWindowPort(gWindow));
    DrawWindow(gWindow);
    // Corners, edges and middle: right and bottom lie just outside the rectangle, so 639 and 479
    // are the last column and row of a 640 by 480 screen.
    for (int x : {0, 320, 639})
        for (int y : {0, 240, 479}) EXPECT_EQ(host().pixel(x, y), kBlack) << x << "," << y;
    EXPECT_FALSE(host().cursorVisible());
    EXPECT_TRUE(host().presents().empty()) << "the screen showed black already";
}

namespace {
const RGBColor kWhiteColor{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlackColor{0, 0, 0};

// The window's port all white, and on the screen so.
void paintWhite(WindowRef w) {
    // Drawing calls act on the current port, so the caller's port is saved here and set again at
    // the end. Callers rely on this when they choose a port before painting another window.
    GrafPtr was;
    GetPort(&was);
    SetPortWindowPort(w);
    RGBForeColor(&kWhiteColor);
    Rect all;
    PaintRect(GetWindowPortBounds(w, &all));
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    SetPort(was);
}
}  // namespace

// With another window's port current, what DrawWindow erased in its own window reaches the
// screen, and the port that was current is current again.
TEST_F(ProgramTest, DrawWindowPresentsItsWindowAndLeavesTheCurrentPortAsItFoundIt) {
    // A new window needs updating whole. This first draw uses that up, so the later one erases
    // just the part invalidated below.
    DrawWindow(gWindow);
    WindowRef other = makeDocument(100, 100, 200, 200);
    paintWhite(gWindow);
    presentPending();
    ASSERT_EQ(host().pixel(15, 15), kWhite);
    Rect part;
    // Columns and rows 10 to 19: the pixel at (15, 15) lies inside and must turn black, the one at
    // (25, 15) lies outside and must stay white.
    SetRect(&part, 10, 10, 20, 20);
    InvalWindowRect(gWindow, &part);
    SetPortWindowPort(other);
    DrawWindow(gWindow);
    presentPending();
    EXPECT_EQ(host().pixel(15, 15), kBlack) << "the erased part is on the screen";
    EXPECT_EQ(host().pixel(25, 15), kWhite);
    EXPECT_EQ(currentPort(), GetWindowPort(other));
}

// Two windows, so that the one the event names is not the program's own.
TEST_F(ProgramTest, AnUpdateEventRedrawsTheWindowItNames) {
    DrawWindow(gWindow);
    WindowRef doc = makeDocument(100, 100, 200, 200);
    // The empty update pair clears the new window's first update, as DrawWindow did for gWindow.
    // Otherwise the whole of doc would be erased, not only the part marked below.
    BeginUpdate(doc);
    EndUpdate(doc);
    SetPortWindowPort(doc);
    // Erasing fills with the back colour, so black makes the erased part stand out from the white
    // painted next.
    RGBBackColor(&kBlackColor);
    // Leaves the program's own port current, so DoEvent has to turn to doc's port by itself;
    // erasing in whatever port is current would blacken gWindow instead.
    SetPortWindowPort(gWindow);
    paintWhite(gWindow);
    paintWhite(doc);
    Rect part;
    SetRect(&part, 10, 10, 20, 20);
    InvalWindowRect(doc, &part);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    ASSERT_EQ(e.what, updateEvt);
    // An update event carries its window in the message, which has 32 bits, so the reference is
    // cut to that width before comparing.
    ASSERT_EQ(e.message, (UInt32)(uintptr_t)doc);
    DoEvent(&e);
    EXPECT_EQ(portPixel(doc, 15, 15), kBlack) << "the update region is erased";
    EXPECT_EQ(portPixel(doc, 25, 15), kWhite) << "the rest is left";
    EXPECT_EQ(portPixel(gWindow, 15, 15), kWhite) << "the program's own window is left";
    // An update region left unserved would bring the same event again; none coming shows that
    // DoEvent cleared it.
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
}

// Events the program takes and does nothing with: the same window in front, the same port,
// no menu highlighted, no window gone, no quit asked for. The autoKey carries the quit item's
// key with Command: only the test for a key going down keeps it from the menus. The
// mouseDowns land on each part the dispatch leaves alone. In a child: a dispatch that ends
// the process must not pass for one that returned.
TEST_F(ProgramTest, EventsThatDoNothing) {
    MakeMenu();
    DrawWindow(gWindow);
    WindowRef doc = makeDocument(100, 100, 200, 200);
    BeginUpdate(doc);
    EndUpdate(doc);
    struct Row {
        EventRecord event;
        WindowRef front;
        SInt16 part;  // where a mouseDown lands
    };
    const Row rows[] = {
        {{nullEvent, 0, 0, {0, 0}, 0}, gWindow, 0},
        {{mouseUp, 0, 0, {150, 150}, 0}, gWindow, 0},
        {{keyDown, 'x', 0, {0, 0}, 0}, gWindow, 0},
        {{keyDown, '.', 0, {0, 0}, optionKey}, gWindow, 0},
        {{keyUp, '.', 0, {0, 0}, cmdKey}, gWindow, 0},
        {{autoKey, '.', 0, {0, 0}, cmdKey}, gWindow, 0},
        {{diskEvt, 0, 0, {0, 0}, 0}, gWindow, 0},
        {{activateEvt, 0, 0, {0, 0}, 0}, gWindow, 0},
        {{osEvt, 0, 0, {0, 0}, 0}, gWindow, 0},
        {{kHighLevelEvent + 1, 0, 0, {0, 0}, 0}, gWindow, 0},
        {{mouseDown, 0, 0, {150, 150}, 0}, gWindow, inContent},  // the front window's content
        {{mouseDown, 0, 0, {-5, -5}, 0}, gWindow, inDesk},       // off every window
        {{mouseDown, 0, 0, {195, 195}, 0}, doc, inGrow},
    };
    constexpr int kReturned = 42;
    EXPECT_EXIT(
        {
            const auto fails = [](const EventRecord& e, const char* what) {
                std::fprintf(stderr, "event %d at %d,%d: %s\n", e.what, e.where.h, e.where.v, what);
                std::exit(1);
            };
            for (const Row& row : rows) {
                EventRecord e = row.event;
                SelectWindow(row.front);
                const GrafPtr before = currentPort();
                WindowRef found;
                if (e.what == mouseDown && FindWindow(e.where, &found) != row.part) fails(e, "lands on another part");
                DoEvent(&e);
                if (FrontWindow() != row.front) fails(e, "another window in front");
                if (currentPort() != before) fails(e, "another port current");
                if (!toolbox::windowManager().find(doc) || !toolbox::windowManager().find(gWindow)) fails(e, "a window gone");
                if (toolbox::menuManager().highlighted() != 0) fails(e, "a menu highlighted");
                EventRecord next;
                if (WaitNextEvent(highLevelEventMask, &next, 0, nullptr)) fails(e, "a quit asked for");
            }
            std::exit(kReturned);
        },
        testing::ExitedWithCode(kReturned), "");
}

TEST_F(ProgramTest, AQuitEventEndsTheProgramRightAfterItsDispatch) {
    DrawWindow(gWindow);
    // The quit goes in ahead of the click. If the loop stops straight after dispatching it, the
    // click is still waiting and the count is 1; one more round would take the click and leave 0.
    host().inject(toolbox::QuitRequest{});
    host().inject(mouse(MouseInput::Phase::down, 5, 5));
    // What the program left queued shows on the way out.
    std::atexit([] { std::fprintf(stderr, "queued=%zu\n", toolbox::eventLoop().queued()); });
    EXPECT_EXIT(EventLoop(), testing::ExitedWithCode(0), "queued=1");
}

namespace {
// Sets the flag and posts no event, so the loop can learn of the quit only by testing the flag
// itself.
void raiseQuitFlag(EventLoopTimerRef, void*) { gQuitFlag = true; }
}  // namespace

TEST_F(ProgramTest, AWaitWithoutAnEventStillTestsTheQuitFlag) {
    DrawWindow(gWindow);
    EventLoopTimerRef timer;
    // An interval of 0.0 makes the timer fire once, after one second. A loop that tested the flag
    // only after a real event would go on waiting.
    InstallEventLoopTimer(GetCurrentEventLoop(), 1.0, 0.0, raiseQuitFlag, nullptr, &timer);
    EXPECT_EXIT(EventLoop(), testing::ExitedWithCode(0), "");
}

// Built on ToolboxTest because ProgramTest's SetUp would already have made the window. The pattern
// allows exactly one line on stderr, with exit status 1.
TEST_F(ToolboxTest, AWindowThatCannotBeMadeEndsStartUpWithOneLine) {
    startToolbox(0, 0);
    EXPECT_EXIT(MakeWindow(), testing::ExitedWithCode(1), "^[^\n]*cannot make a window[^\n]*\n$");
}

TEST_F(ToolboxTest, FailuresAfterStartUpDoNotTurnAQuitIntoAFailure) {
    Rect empty{0, 0, 0, 0};
    // Empty bounds make the call fail with a null window. This failure, and the wait without an
    // event record, must neither print anything at exit nor change the status from 0.
    EXPECT_EQ(NewCWindow(nullptr, &empty, nullptr, true, plainDBox, nullptr, false, 0), nullptr);
    WaitNextEvent(everyEvent, nullptr, 0, nullptr);
    EXPECT_EXIT(ExitToShell(), testing::ExitedWithCode(0), "^$");
}

namespace {

struct KeyCase {
    const char* name;
    EventKind what;
    EventModifiers modifiers;
    char key;
    bool quits;  // '.' with Command is the program's immediate quit
};

// GoogleTest finds this by its signature and shows the case's name in reports instead of the
// struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyDispatch : public ProgramTest, public ::testing::WithParamInterface<KeyCase> {};

}  // namespace

TEST_P(KeyDispatch, OnlyACommandKeyGoingDownReachesTheMenus) {
    MakeMenu();
    DrawWindow(gWindow);
    const KeyCase& c = GetParam();
    // The cast through unsigned char matters for '\xE9': where char is signed it is negative, and
    // widening it directly would give 0xFFFFFFE9 instead of 0xE9, filling message bits above the
    // character.
    EventRecord e{c.what, static_cast<UInt32>(static_cast<unsigned char>(c.key)), 0, {0, 0}, c.modifiers};
    // In a child either way: a DoEvent that ends the process by mistake must not pass for
    // one that returned.
    constexpr int kReturned = 42;
    // The child's status tells three outcomes apart: 0 when the program quit, 42 when DoEvent
    // returned with no menu title highlighted, 1 when it returned with one still lit.
    EXPECT_EXIT(
        {
            DoEvent(&e);
            std::exit(toolbox::menuManager().highlighted() == 0 ? kReturned : 1);
        },
        testing::ExitedWithCode(c.quits ? 0 : kReturned), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDispatch,
    ::testing::Values(KeyCase{"CommandDown", keyDown, cmdKey, '.', true},
                      KeyCase{"CommandWithShift", keyDown, cmdKey | shiftKey, '.', true},
                      KeyCase{"CommandRepeating", autoKey, cmdKey, '.', false},
                      KeyCase{"NoCommand", keyDown, 0, '.', false},
                      KeyCase{"OptionIsNotCommand", keyDown, optionKey, '.', false},
                      KeyCase{"CommandUp", keyUp, cmdKey, '.', false},
                      KeyCase{"CommandMatchingNothing", keyDown, cmdKey, 'z', false},
                      KeyCase{"HighCharacter", keyDown, cmdKey, '\xE9', false},
                      // The quit item's key with the high bit set: a character cut to 7 bits quits.
                      KeyCase{"HighCharacterOverTheQuitKey", keyDown, cmdKey, '\xAE', false}),
    caseName);

TEST_F(ProgramTest, AClickInTheMenuBarThatChoosesNothingOnlyRemovesTheHighlight) {
    MakeMenu();
    DrawWindow(gWindow);
    ShowMenuBar();
    // Queued before DoEvent because tracking the menu lasts until the button is released; without
    // a release waiting, the call would not come back.
    host().inject(mouse(MouseInput::Phase::up, 300, 300));  // released off every menu
    // A Point is vertical first: 5 down and 60 across, which the assertion below confirms is in
    // the menu bar.
    EventRecord e{mouseDown, 0, 0, {5, 60}, 0};
    WindowRef found;
    ASSERT_EQ(FindWindow(e.where, &found), inMenuBar);
    DoEvent(&e);
    EXPECT_EQ(toolbox::menuManager().highlighted(), 0);
    EXPECT_EQ(FrontWindow(), gWindow);
}
