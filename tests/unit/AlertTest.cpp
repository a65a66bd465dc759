/*
 * Runs alerts modally on a headless host and checks what ends them, what they return and what the
 * screen shows. A test first queues input and timers at times counted from the host's clock, then
 * calls a function that blocks until the alert ends, so anything to be seen while it is up has to
 * be captured by a timer callback. Results are item numbers counted from 1 in the order of the
 * alert's items, with 0 for a quit request and -1 for an alert that was not shown. Elapsed host
 * time is compared exactly, which tells an alert that ended on the intended input from one that
 * ended on a later one.
 */
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Fixture.h"
#include "ScreenImage.h"
#include "main.h"

using namespace std::chrono_literals;
using toolbox::AlertItemResource;
using toolbox::AlertResource;
using toolbox::HostInput;
using toolbox::KeyInput;
using toolbox::MouseInput;
using toolbox::QuitRequest;
using toolbox::Toolbox;

namespace {

// 320 by 110, so on the 640 by 480 screen its content starts at (160, 185).
AlertResource aboutAlert() {
    AlertResource alert;
    alert.id = 200;
    // Rect lists top, left, bottom, right, so this is 110 high and 320 wide. The item rectangles
    // below use the same order and are relative to the alert's top left corner.
    alert.bounds = Rect{0, 0, 110, 320};
    // The order of these calls fixes the results the tests expect: the button is item 1 and the
    // text item 2, so a button appended by a test becomes item 3.
    alert.items.push_back({AlertItemResource::Kind::button, "OK", Rect{74, 236, 96, 306}});
    alert.items.push_back({AlertItemResource::Kind::text,
                           "barslide\rFour white bars slide across a black screen, twenty frames a second.",
                           Rect{12, 14, 70, 306}});
    return alert;
}
constexpr int kLeft = 160, kTop = 185;
// The button spans 236 to 306 across and 74 to 96 down, so its middle is at (271, 85) within the
// alert and (431, 270) on the screen.
constexpr int kOkX = kLeft + 271, kOkY = kTop + 85;      // the middle of the button
constexpr int kTextX = kLeft + 60, kTextY = kTop + 20;   // on the text

HostInput key(uint8_t c, KeyInput::Phase phase = KeyInput::Phase::down) { return KeyInput{phase, c, {}}; }

// The screen as it is while a timer fires, once.
struct Snapshot {
    toolbox::HeadlessHost* host;
    int width, height;
    // Empty until the timer has fired, so a test asserts that it holds an image before reading
    // pixels from it.
    std::optional<ScreenImage> image;
};

void takeSnapshot(EventLoopTimerRef, void* inUserData) {
    auto* s = static_cast<Snapshot*>(inUserData);
    s->image = ScreenImage::of(*s->host, s->width, s->height);
}

// The box is half open: x2 and y2 are not compared. An empty box counts as the same.
bool sameInside(const ScreenImage& a, const ScreenImage& b, const pixman_box32_t& box) {
    for (int y = box.y1; y < box.y2; ++y)
        for (int x = box.x1; x < box.x2; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

}  // namespace

// As the program has it: no menu bar, so that the screen holds only the windows.
class AlertTest : public ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        HideMenuBar();
    }
    // Hands the alert straight to the dialog manager, so a test can vary its bounds and items
    // without a resource for it. Blocks until the alert ends.
    DialogItemIndex runAlert(const AlertResource& alert) {
        return toolbox::dialogManager().runAlert(alert, toolbox::systemFont());
    }
    // The delay counts from the moment of this call, not from when the alert appears. Inputs
    // therefore have to be queued just before the alert is run, with no event loop in between.
    void injectAfter(toolbox::Clock::duration after, HostInput input) { host().injectAt(host().now() + after, input); }

    // A window filling the screen, painted in one colour and on the screen.
    WindowRef makeBackWindow(const RGBColor& colour) {
        Rect bounds = (**GetMainDevice()).gdRect;
        // The -1 places the window in front of the others. It covers the whole main device from
        // (0, 0), so its local coordinates equal the screen's and `bounds` can serve for PaintRect
        // as well.
        WindowRef w = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, reinterpret_cast<WindowRef>(-1L), false, 0);
        SetPortWindowPort(w);
        RGBForeColor(&colour);
        PaintRect(&bounds);
        // Painting changes only the port's buffer; without the flush a screen image taken next
        // could miss the colour.
        QDFlushPortBuffer(GetWindowPort(w), nullptr);
        return w;
    }
    // Takes a snapshot `after` the alert comes up, then dismisses it with Return.
    Snapshot runAndLook(const AlertResource& alert, int width, int height, toolbox::Clock::duration after = 50ms) {
        Snapshot shot{&host(), width, height, {}};
        // The interval of 0 makes the timer fire once. It holds the address of a local, which is
        // still alive because the firing is due 50 ms before the Return that lets runAlert come
        // back.
        InstallEventLoopTimer(GetCurrentEventLoop(), std::chrono::duration<double>(after).count(), 0, takeSnapshot,
                              &shot, nullptr);
        injectAfter(after + 50ms, key(0x0D));
        // Return has to choose item 1, so an alert passed here needs its first button at the head
        // of its items.
        EXPECT_EQ(runAlert(alert), 1);
        return shot;
    }
};

struct Dismissal {
    const char* name;
    std::vector<HostInput> inputs;  // all 100 ms after the alert came up
    DialogItemIndex expected;       // 0: it stayed up until the quit request that follows at 1 s
};

// GoogleTest finds this overload by argument type and prints the case's name in its messages
// rather than the bytes of the struct.
void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

class AlertDismissalTest : public AlertTest, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(AlertDismissalTest, EndsOnlyOnTheKeysAndClicksThatDismissIt) {
    const auto start = host().now();
    // Inputs of one case share a due time, so a click relies on the host delivering them in the
    // order they were queued: press, move, release.
    for (const auto& input : GetParam().inputs) injectAfter(100ms, input);
    // Ends the alert in the cases where nothing before it should, which would otherwise leave
    // runAlert waiting. It gives 0, which no button can return.
    injectAfter(1s, QuitRequest{});

    EXPECT_EQ(runAlert(aboutAlert()), GetParam().expected);
    if (GetParam().expected) {
        EXPECT_EQ(host().now() - start, 100ms) << "returned before its input came, or after";
        // If the alert had ignored its input and ended on the quit request, the queue would be
        // empty here.
        EXPECT_FALSE(host().inputExhausted()) << "the quit request should still be to come";
    } else {
        EXPECT_EQ(host().now() - start, 1s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AlertDismissalTest,
    ::testing::Values(
        Dismissal{"Return", {key(0x0D)}, 1}, Dismissal{"Enter", {key(0x03)}, 1},
        Dismissal{"Escape", {key(0x1B)}, 1},
        Dismissal{"ClickOnButton", {mouse(MouseInput::Phase::down, kOkX, kOkY), mouse(MouseInput::Phase::up, kOkX, kOkY)}, 1},
        Dismissal{"ClickLeavingButtonBeforeRelease",
                  {mouse(MouseInput::Phase::down, kOkX, kOkY), mouse(MouseInput::Phase::move, kOkX, kOkY + 40),
                   mouse(MouseInput::Phase::up, kOkX, kOkY + 40)},
                  0},
        Dismissal{"ReleaseOnButtonAfterPressElsewhere",
                  {mouse(MouseInput::Phase::down, kTextX, kTextY), mouse(MouseInput::Phase::up, kOkX, kOkY)}, 0},
        Dismissal{"ClickOutsideAlert", {mouse(MouseInput::Phase::down, 5, 5), mouse(MouseInput::Phase::up, 5, 5)}, 0},
        Dismissal{"OtherKey", {key('x')}, 0}, Dismissal{"ReturnRepeating", {key(0x0D, KeyInput::Phase::repeat)}, 0},
        Dismissal{"ReturnReleased", {key(0x0D, KeyInput::Phase::up)}, 0}),
    caseName);

TEST_F(AlertTest, EscapeChoosesTheSecondButtonAndReturnTheFirst) {
    AlertResource alert = aboutAlert();
    alert.items.push_back({AlertItemResource::Kind::button, "Cancel", Rect{74, 150, 96, 220}});
    injectAfter(100ms, key(0x1B));
    // Items are OK, text, Cancel, so Escape gives 3. With a single button, as in the dismissal
    // cases, Escape gives that button's 1 instead.
    EXPECT_EQ(runAlert(alert), 3);
    injectAfter(100ms, key(0x0D));
    EXPECT_EQ(runAlert(alert), 1);
}

TEST_F(AlertTest, AnAlertOfNoSizeIsNotShown) {
    AlertResource alert = aboutAlert();
    // Top and bottom are both 0, so the alert has a width of 320 but no height. No input is
    // queued: runAlert has to return by itself.
    alert.bounds = Rect{0, 0, 0, 320};
    host().clearPresents();
    EXPECT_EQ(runAlert(alert), -1);
    EXPECT_TRUE(host().presents().empty());
}

// A screen smaller than the alert: shown, it would cover every pixel and its buttons would be
// out of sight, the bars frozen behind an answer nobody can see to give.
struct TooSmall {
    const char* name;
    int width, height;        // the screen the alert is asked for on
    int laterWidth, laterHeight;  // the screen 100 ms later; 0: no change
    // 1 when Return is what ends it, -1 when it is refused at the start, 3 (Cancel) when the
    // screen shrinks too far while it is up.
    DialogItemIndex expected;
    bool shown;
};

void PrintTo(const TooSmall& t, std::ostream* os) { *os << t.name; }

class AlertTooLargeTest : public AlertTest, public ::testing::WithParamInterface<TooSmall> {};

TEST_P(AlertTooLargeTest, IsNotShownOrEndsAsCancelled) {
    const TooSmall& t = GetParam();
    startToolbox(t.width, t.height);
    // SetUp hid the menu bar before startToolbox was called with this case's screen size, so it is
    // hidden again here.
    HideMenuBar();
    AlertResource alert = aboutAlert();
    alert.items.push_back({AlertItemResource::Kind::button, "Cancel", Rect{74, 150, 96, 220}});
    const auto start = host().now();
    if (t.laterWidth) injectAfter(100ms, toolbox::ScreenChange{t.laterWidth, t.laterHeight, {}});
    injectAfter(1s, key(0x0D));
    host().clearPresents();

    EXPECT_EQ(runAlert(alert), t.expected);
    EXPECT_EQ(!host().presents().empty(), t.shown);
    // Return comes at 1 s, the screen change at 100 ms, and a refused alert takes no time at all.
    // ShrinksButStillFits has a screen change too but expects 1, so the test for 1 has to come
    // first.
    const auto took = t.expected == 1 ? 1s : t.laterWidth ? 100ms : 0ms;
    EXPECT_EQ(host().now() - start, took);
}

// The limit is the alert's bounds without the frame drawn 4 pixels outside them: 320 by 110 is
// accepted although the frame falls off the screen, while one pixel less either way is refused.
INSTANTIATE_TEST_SUITE_P(
    Screens, AlertTooLargeTest,
    ::testing::Values(TooSmall{"ExactlyItsSize", 320, 110, 0, 0, 1, true},
                      TooSmall{"OnePixelTooNarrow", 319, 480, 0, 0, -1, false},
                      TooSmall{"OnePixelTooLow", 640, 109, 0, 0, -1, false},
                      TooSmall{"Tiny", 3, 7, 0, 0, -1, false},
                      TooSmall{"ShrinksToTiny", 640, 480, 3, 7, 3, true},
                      TooSmall{"ShrinksButStillFits", 640, 480, 330, 120, 1, true}),
    caseName);

TEST_F(AlertTest, TimersFireBehindItAndTheirFlushesLeaveItAlone) {
    struct Behind {
        WindowRef window;
        toolbox::HeadlessHost* host;
        int firings = 0;
        std::vector<ScreenImage> seen;
    } behind{makeBackWindow({0, 0, 0}), &host(), 0, {}};
    // Each firing paints the whole window in a new grey and flushes all of it.
    const auto paintAll = [](EventLoopTimerRef, void* inUserData) {
        auto* b = static_cast<Behind*>(inUserData);
        ++b->firings;
        // Firing 1 gives 0x0C0C and firing 20 gives 0xF0F0, each a different grey. From firing 22
        // on the product would no longer fit in 16 bits, so a longer run needs a smaller step.
        const UInt16 grey = static_cast<UInt16>(b->firings * 0x0C0C);
        const RGBColor colour{grey, grey, grey};
        Rect all;
        SetPortWindowPort(b->window);
        RGBForeColor(&colour);
        PaintRect(GetWindowPortBounds(b->window, &all));
        QDFlushPortBuffer(GetWindowPort(b->window), nullptr);
        b->seen.push_back(ScreenImage::of(*b->host, 640, 480));
    };
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.05, 0.05, paintAll, &behind, nullptr);
    injectAfter(1s, key(0x0D));

    EXPECT_EQ(runAlert(aboutAlert()), 1);

    // Firings fall at 50, 100, up to 1000 ms. The twentieth is due together with Return and
    // counts, so the timer has to run before the key ends the alert.
    EXPECT_EQ(behind.firings, 20);
    ASSERT_FALSE(behind.seen.empty());
    // The alert's bounds grown by the 4 pixels of its frame on each side.
    const pixman_box32_t alertArea{kLeft - 4, kTop - 4, kLeft + 320 + 4, kTop + 110 + 4};
    for (size_t i = 0; i < behind.seen.size(); ++i) {
        const ScreenImage& s = behind.seen[i];
        const UInt16 grey = static_cast<UInt16>((i + 1) * 0x0C0C);
        EXPECT_EQ(s.at(10, 10), toolbox::pixelOf(grey, grey, grey)) << "firing " << i + 1 << " did not reach the screen";
        EXPECT_TRUE(sameInside(s, behind.seen.front(), alertArea)) << "firing " << i + 1 << " painted over the alert";
    }
    // The alert is there to be painted over: its frame is black, its inside white.
    EXPECT_EQ(behind.seen.front().at(kLeft - 4, kTop + 50), kBlack);
    EXPECT_EQ(behind.seen.front().at(kLeft + 2, kTop + 2), kWhite);
}

// A reference kept past its window names nothing, even one the program never disposed of.
TEST_F(AlertTest, APortSetOnTheAlertDrawsNothingOnceTheAlertIsGone) {
    makeBackWindow({0, 0, 0});
    // Runs while the alert is up, when FrontWindow is the alert's own window. That port is then
    // still current after runAlert has disposed of the window.
    const auto setAlertPort = [](EventLoopTimerRef, void*) { SetPortWindowPort(FrontWindow()); };
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.05, 0, setAlertPort, nullptr, nullptr);
    injectAfter(200ms, key(0x0D));

    EXPECT_EQ(runAlert(aboutAlert()), 1);

    GrafPtr port = nullptr;
    GetPort(&port);
    ASSERT_NE(port, nullptr) << "the alert's port was current";
    Rect r;
    SetRect(&r, 0, 0, 320, 110);
    // Reads the window's port and not the screen, since the PaintRect below is not followed by a
    // flush and a stray drawing would not show on the screen.
    const uint32_t before = portPixel(FrontWindow(), 0, 0);
    PaintRect(&r);
    EXPECT_EQ(GetPortBounds(port, &r)->right, 0) << "the port names nothing";
    EXPECT_EQ(portPixel(FrontWindow(), 0, 0), before) << "nothing was drawn into the window behind";
}

TEST_F(AlertTest, AQuitRequestDismissesItAndStaysQueuedForTheProgram) {
    makeBackWindow({0, 0, 0});
    injectAfter(100ms, QuitRequest{});
    // Should the quit request fail to end the alert, this Return does, and the result is 1 instead
    // of a test that hangs.
    injectAfter(200ms, key(0x0D));

    EXPECT_EQ(runAlert(aboutAlert()), 0);

    EventRecord event;
    // The window beneath may have an update event waiting after the alert has gone; masking
    // updates out lets the quit event be the one returned.
    ASSERT_TRUE(WaitNextEvent(everyEvent & ~updateMask, &event, 0, nullptr));
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_EQ(event.message, kCoreEventClass);
    // A high-level event carries its event ID in `where`, high half in v and low half in h: 'quit'
    // is 0x7175 and 0x6974. The halves are signed, so each goes through UInt16 first, or a
    // negative h would overwrite the high half.
    EXPECT_EQ(UInt32(UInt16(event.where.v)) << 16 | UInt16(event.where.h), kAEQuitApplication);
}

TEST_F(AlertTest, WhenItGoesTheWindowBeneathShowsAgain) {
    makeBackWindow({0xFFFF, 0, 0});
    const ScreenImage before = ScreenImage::of(host(), 640, 480);
    const Snapshot during = runAndLook(aboutAlert(), 640, 480);
    const ScreenImage after = ScreenImage::of(host(), 640, 480);

    ASSERT_TRUE(during.image);
    EXPECT_NE(during.image->at(kLeft + 2, kTop + 2), before.at(kLeft + 2, kTop + 2));
    EXPECT_TRUE(after.pixels == before.pixels);
    // and that was presented, not only composed
    ASSERT_FALSE(host().presents().empty());
    // The last present has to cover the alert and its 4-pixel frame, from (156, 181) to (484,
    // 299). It may be larger.
    const auto& last = host().presents().back().extents;
    EXPECT_LE(last.x1, kLeft - 4);
    EXPECT_LE(last.y1, kTop - 4);
    EXPECT_GE(last.x2, kLeft + 324);
    EXPECT_GE(last.y2, kTop + 114);
}

class AlertPlacementTest : public AlertTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// What differs from the bare desktop is the alert: its middle is the screen's.
TEST_P(AlertPlacementTest, IsCentredOnTheMainScreen) {
    const auto [width, height] = GetParam();
    startToolbox(width, height);
    HideMenuBar();
    // The desktop has to be on the screen before its colour is sampled, as that colour decides
    // below which pixels belong to the alert.
    presentPending();
    const uint32_t desk = ScreenImage::of(host(), 1, 1).at(0, 0);

    const Snapshot shot = runAndLook(aboutAlert(), width, height);

    ASSERT_TRUE(shot.image);
    // Starts as an inverted box, so the first differing pixel sets all four edges. x2 and y2 are
    // one past the last pixel, which makes the differences below plain sizes.
    int x1 = width, y1 = height, x2 = 0, y2 = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (shot.image->at(x, y) == desk) continue;
            x1 = std::min(x1, x), y1 = std::min(y1, y);
            x2 = std::max(x2, x + 1), y2 = std::max(y2, y + 1);
        }
    EXPECT_EQ(x2 - x1, 320 + 8);
    EXPECT_EQ(y2 - y1, 110 + 8);
    // x1 + x2 is twice the middle, so a difference of 1 is half a pixel, unavoidable on an odd
    // size. At 1279 wide the alert's left edge is 479, the frame runs from 475 to 803, and the sum
    // is 1278.
    EXPECT_LE(std::abs((x1 + x2) - width), 1);
    EXPECT_LE(std::abs((y1 + y2) - height), 1);
    // Only the 640 wide case writes the picture, so the other sizes do not overwrite it.
    if (const char* path = std::getenv("BARSLIDE_ALERT_SHOT"); path && width == 640) {
        EXPECT_TRUE(shot.image->save(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AlertPlacementTest,
                         ::testing::Values(std::pair{640, 480}, std::pair{1024, 768}, std::pair{1279, 719},
                                           std::pair{331, 121}));

TEST_F(AlertTest, AnAlertMissingFromTheResourcesIsNotShown) {
    makeBackWindow({0, 0, 0});
    const WindowRef front = FrontWindow();
    host().clearPresents();
    EXPECT_EQ(Alert(999, nullptr), -1);
    EXPECT_TRUE(host().presents().empty());
    EXPECT_EQ(FrontWindow(), front);
}

// The program's own About alert, from its own resources, over its own moving bars.
TEST_F(AlertTest, DoAboutBoxReturnsOnlyOnceDismissedWhileTheBarsMoveOn) {
    MakeWindow();
    DrawWindow(gWindow);
    InstallTimer();
    const auto start = host().now();
    Snapshot shot{&host(), 640, 480, {}};
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.5, 0, takeSnapshot, &shot, nullptr);
    injectAfter(1s, key(0x0D));
    host().clearPresents();

    DoAboutBox();

    EXPECT_EQ(host().now() - start, 1s);
    ASSERT_TRUE(shot.image);
    // The alert was up at half time: a white box where the bars would give full-height columns.
    const Rect& alert = toolbox::resourceManager().alert(200)->bounds;
    // Centred as the alert manager is expected to do it: a height of 110 would give 185 and 295.
    // The bars are of one colour from top to bottom, so white and black in the same column can
    // only be the alert.
    const int x = 320, y1 = (480 - (alert.bottom - alert.top)) / 2, y2 = y1 + alert.bottom - alert.top;
    EXPECT_EQ(shot.image->at(x, y1 + 2), kWhite);
    EXPECT_EQ(shot.image->at(x, y2 + 1), kBlack) << "the frame's heavy line";
    // Twenty frames a second went on meanwhile, each presenting its band.
    size_t bands = 0;
    // Full height picks out the bars' frames, and the time limit leaves out what is presented when
    // the alert closes at 1 s. Frames 50 ms apart make 20 in that second; the bound of 19 leaves
    // room for one.
    for (const auto& p : host().presents())
        if (p.extents.y1 == 0 && p.extents.y2 == 480 && p.when - start < 1s) ++bands;
    EXPECT_GE(bands, 19u);
    // Gone: every column of where it was is one colour again, as the bars are.
    for (int cx = 0; cx < 640; ++cx)
        for (int cy = y1 - 4; cy < y2 + 4; ++cy) ASSERT_EQ(host().pixel(cx, cy), host().pixel(cx, 0)) << cx << "," << cy;
}

class AlertWithoutFontTest : public AlertTest {
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it is in
    // force for the whole life of the test.
    NoFonts noFonts_;
};

// Shown, framed, with its button, and gone on Return, each time; only the text is left out,
// and the Toolbox says why, once.
TEST_F(AlertWithoutFontTest, ShowsWithoutItsTextAndCloses) {
    makeBackWindow({0, 0, 0});
    const ScreenImage before = ScreenImage::of(host(), 640, 480);
    ::testing::internal::CaptureStderr();
    for (int time = 1; time <= 2; ++time) {
        const Snapshot during = runAndLook(aboutAlert(), 640, 480);
        ASSERT_TRUE(during.image);
        const ScreenImage& s = *during.image;
        EXPECT_EQ(s.at(kLeft - 4, kTop + 50), kBlack) << "no frame, time " << time;
        // 11 above the middle is 74 within the alert, the top edge of the button's outline.
        EXPECT_EQ(s.at(kOkX, kOkY - 11), kBlack) << "no button, time " << time;
        // A pixman box is x1, y1, x2, y2, unlike Rect: this is the text item's whole rectangle.
        // The label box stays inside the button's outline, whose black would fail the check for
        // white.
        const pixman_box32_t text{kLeft + 14, kTop + 12, kLeft + 306, kTop + 70};
        const pixman_box32_t label{kOkX - 30, kOkY - 8, kOkX + 30, kOkY + 8};
        for (const auto& box : {text, label})
            for (int y = box.y1; y < box.y2; ++y)
                for (int x = box.x1; x < box.x2; ++x) ASSERT_EQ(s.at(x, y), kWhite) << x << "," << y;
        EXPECT_TRUE(ScreenImage::of(host(), 640, 480).pixels == before.pixels) << "still there, time " << time;
    }
    std::string cause;
    // Opens a font again only to get the reason for the failure in `cause`. The captured output
    // has to equal that single line, so a second message from the second round would fail the
    // test.
    toolbox::Font::open(13, cause);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), noFontLine(cause));
}
