/*
 * Injects host input and lets simulated time pass on a headless host, then checks what
 * WaitNextEvent, the timers, the Apple event dispatch and the compositor make of it. Input goes in
 * through inject and comes out as an EventRecord; timer routines run inside the wait, and a
 * high-level event reaches its handler once the program passes the record to AEProcessAppleEvent.
 * Routines and handlers are plain functions, so they leave their results in file-level variables
 * that the tests read afterwards. The last test drives the compositor directly and looks at what
 * was presented.
 */
#include <vector>

#include "Fixture.h"
#include "events/AppleEventManager.h"

using toolbox::HostModifiers;
using toolbox::KeyInput;
using toolbox::MouseInput;

namespace {

std::vector<toolbox::Instant> firings;

// The host comes in as the timer's user data, so the moment noted is that of the host's own clock,
// which the tests move.
void recordFiring(EventLoopTimerRef, void* host) {
    firings.push_back(static_cast<toolbox::HeadlessHost*>(host)->now());
}

constexpr auto kInterval = std::chrono::milliseconds(50);

}  // namespace

// The mouse press is queued first, yet a wait for keys alone skips it without losing it: the next
// wait for everything returns it with its position. A third wait finds the queue empty and reports
// a null event.
TEST_F(ToolboxTest, AnEventTheMaskLeavesOutWaitsItsTurn) {
    host().inject(mouse(MouseInput::Phase::down, 10, 20));
    host().inject(KeyInput{KeyInput::Phase::down, 'a', {}});
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(keyDownMask, &e, 0, nullptr));
    EXPECT_EQ(e.what, keyDown);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(e.where.h, 10);
    EXPECT_EQ(e.where.v, 20);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, nullEvent);
}

// Each input is taken out before the next goes in. Only the character part of the message and the
// three modifier bits named here are compared, so other bits in either field do not matter.
TEST_F(ToolboxTest, HostInputBecomesEventRecords) {
    struct Case {
        toolbox::HostInput input;
        EventKind what;
        UInt32 message;
        EventModifiers modifiers;
    } cases[] = {
        {KeyInput{KeyInput::Phase::down, 'q', {true, false, false}}, keyDown, 'q', cmdKey},
        {KeyInput{KeyInput::Phase::repeat, 'q', {true, false, false}}, autoKey, 'q', cmdKey},
        {KeyInput{KeyInput::Phase::up, 'q', {}}, keyUp, 'q', 0},
        {KeyInput{KeyInput::Phase::down, 'A', {false, true, true}}, keyDown, 'A', optionKey | shiftKey},
        {KeyInput{KeyInput::Phase::down, 0x0D, {}}, keyDown, 0x0D, 0},
        {MouseInput{MouseInput::Phase::down, 3, 4, {}}, mouseDown, 0, 0},
        {MouseInput{MouseInput::Phase::up, 3, 4, {}}, mouseUp, 0, 0},
    };
    for (const auto& c : cases) {
        host().inject(c.input);
        EventRecord e;
        ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
        EXPECT_EQ(e.what, c.what);
        EXPECT_EQ(e.message & charCodeMask, c.message);
        EXPECT_EQ(e.modifiers & (cmdKey | optionKey | shiftKey), c.modifiers);
    }
}

// Thirty ticks at sixty a second are 500 ms. The tick count must match exactly, while the bound in
// milliseconds leaves one for rounding.
TEST_F(ToolboxTest, WaitNextEventReturnsFalseWhenTheSleepRunsOut) {
    const auto start = host().now();
    const UInt32 ticks = TickCount();
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 30, nullptr));
    EXPECT_EQ(TickCount() - ticks, 30u);
    EXPECT_GE(host().now() - start, std::chrono::milliseconds(499));
}

// A first delay of zero still does not run the routine during installation; it runs once the
// program waits.
TEST_F(ToolboxTest, TimersFireInsideTheWaitOnTheirSchedule) {
    const auto start = host().now();
    EventLoopTimerRef timer;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.0, 0.05, NewEventLoopTimerUPP(recordFiring), &host(),
                                    &timer),
              noErr);
    EXPECT_TRUE(firings.empty()) << "not before the program waits";
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 60, nullptr));  // one second
    // Firings at 0, 50, up to 950 ms make 20; one at 1000 ms, right where the wait ends, may make
    // a 21st.
    ASSERT_GE(firings.size(), 20u);
    ASSERT_LE(firings.size(), 21u);
    // Each firing is measured from the start, not from the one before, so a small drift that adds
    // up would show.
    for (size_t k = 0; k < firings.size(); ++k) EXPECT_EQ(firings[k] - start, k * kInterval) << k;
}

// The timer is due at 50, 100, 150 ms and so on. At 1020 ms twenty deadlines have passed, but they
// give a single firing; the next comes at 1050, not at 1070, which is 50 ms after the late one.
TEST_F(ToolboxTest, AStalledTimerFiresOnceAndKeepsItsGrid) {
    const auto start = host().now();
    EventLoopTimerRef timer;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.05, 0.05, recordFiring, &host(), &timer);
    host().advance(std::chrono::milliseconds(1020));  // the program was busy for a second
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 6, nullptr);  // 100 ms
    ASSERT_GE(firings.size(), 2u);
    EXPECT_EQ(firings[0] - start, std::chrono::milliseconds(1020)) << "late, once";
    EXPECT_EQ(firings[1] - start, std::chrono::milliseconds(1050)) << "then back on the grid, no catching up";
    // Another 100 ms would hold two more deadlines, so an empty list shows that the removal took
    // effect.
    RemoveEventLoopTimer(timer);
    firings.clear();
    WaitNextEvent(everyEvent, &e, 6, nullptr);
    EXPECT_TRUE(firings.empty());
}

namespace {
int quitCalls = 0;
UInt32 quitRefcon = 0;
// Keeps the refcon so that the test can compare it with the one given at installation.
OSErr countQuit(const AppleEvent* event, AppleEvent*, UInt32 refcon) {
    EXPECT_EQ(event->eventClass, kCoreEventClass);
    EXPECT_EQ(event->eventID, kAEQuitApplication);
    ++quitCalls;
    quitRefcon = refcon;
    return noErr;
}
}  // namespace

// The request passes through the queue like other input, and the handler runs only in
// AEProcessAppleEvent, with the refcon 7 it was installed with.
TEST_F(ToolboxTest, AQuitRequestBecomesAHighLevelEventThatReachesItsHandler) {
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, NewAEEventHandlerUPP(countQuit), 7, false),
              noErr);
    host().inject(toolbox::QuitRequest{});
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, kHighLevelEvent);
    EXPECT_EQ(e.what, 23);
    EXPECT_EQ(AEProcessAppleEvent(&e), noErr);
    EXPECT_EQ(quitCalls, 1);
    EXPECT_EQ(quitRefcon, 7u);

    // What only looks like the quit event in part reaches no handler: the dispatch matches
    // class and ID together.
    constexpr AEEventClass kOtherClass = 0x6D697363;  // 'misc'
    constexpr AEEventID kOpenApplication = 0x6F617070;  // 'oapp'
    struct Case {
        const char* name;
        EventRecord event;
        OSErr result;
    } cases[] = {
        {"a key", {keyDown, 'a', 0, {0, 0}, 0}, errAENotAppleEvent},
        {"the core class with another ID", {}, errAEEventNotHandled},
        {"the quit ID in another class", {}, errAEEventNotHandled},
    };
    // These two records start out empty in the table and get their class and ID here, each sharing
    // just one of the two with the installed handler.
    toolbox::carryAppleEvent(cases[1].event, kCoreEventClass, kOpenApplication);
    toolbox::carryAppleEvent(cases[2].event, kOtherClass, kAEQuitApplication);
    for (const auto& c : cases) {
        EXPECT_EQ(AEProcessAppleEvent(&c.event), c.result) << c.name;
        // The count stays at the 1 from the real quit event above.
        EXPECT_EQ(quitCalls, 1) << c.name;
    }
}

// The event is still delivered when nobody handles it; it is the processing that reports so.
// Installing a null handler must be refused.
TEST_F(ToolboxTest, AnAppleEventWithoutAHandlerIsNotHandled) {
    host().inject(toolbox::QuitRequest{});
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &e, 0, nullptr));
    EXPECT_EQ(AEProcessAppleEvent(&e), errAEEventNotHandled);
    EXPECT_NE(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, nullptr, 0, false), noErr);
}

namespace {
int chainedFirings = 0;
// Removes its own timer while that timer is being fired. Its interval of 50 ms would otherwise
// bring it back.
void countChained(EventLoopTimerRef timer, void*) {
    ++chainedFirings;
    RemoveEventLoopTimer(timer);
}
// The reference may go out of scope here, because countChained is handed its timer as an argument.
void installAnother(EventLoopTimerRef, void*) {
    EventLoopTimerRef next;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.01, 0.05, countChained, nullptr, &next);
}
}  // namespace

// An interval of zero makes the first timer fire once. The one it installs is due 10 ms later,
// then every 50 ms, so within the 500 ms wait it would fire ten times if removing itself had no
// effect.
TEST_F(ToolboxTest, ATimerMayInstallAndRemoveTimersFromItsOwnRoutine) {
    EventLoopTimerRef once;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.0, 0.0, installAnother, nullptr, &once);
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 30, nullptr);
    EXPECT_EQ(chainedFirings, 1) << "the new timer fired, then removed itself";
    EXPECT_NE(RemoveEventLoopTimer(once), noErr) << "a one-shot timer is gone once it fired";
}

// The quit request goes in first and is thus the oldest entry, which a queue dropping purely by
// age would lose to the 200 keys.
TEST_F(ToolboxTest, AFullQueueKeepsTheQuitEvent) {
    host().inject(toolbox::QuitRequest{});
    for (int k = 0; k < 200; ++k) host().inject(KeyInput{KeyInput::Phase::repeat, 'x', {}});
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(highLevelEventMask, &e, 0, nullptr));
    EXPECT_EQ(e.what, kHighLevelEvent);
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, autoKey) << "the newest keys are kept, the oldest dropped";
}

// The display lost a screen that showed one colour other than its background: a window of
// that colour put in front afterwards is presented, although the screen showed its colour.
TEST_F(ToolboxTest, AnExposureForgetsTheColourTheScreenShowed) {
    // With no menu bar, the window can cover the whole screen in one colour.
    HideMenuBar();
    Rect all;
    SetRect(&all, 0, 0, 640, 480);
    const auto whiteWindow = [&] {
        return NewCWindow(nullptr, &all, (ConstStr255Param) "\000", true, plainDBox, (WindowRef)-1L, false, 0);
    };
    ASSERT_NE(whiteWindow(), nullptr);
    presentPending();
    ASSERT_FALSE(host().presents().empty()) << "the white window over the black screen";
    // As the event loop hands the host's exposure on, with nothing presented in between.
    toolbox::compositor().exposed(toolbox::Region(0, 0, 640, 480));
    // Forgets the first window's presents, so that those found below come from after the exposure.
    host().clearPresents();
    ASSERT_NE(whiteWindow(), nullptr);
    presentPending();
    ASSERT_FALSE(host().presents().empty()) << "the exposed screen shows black, not white";
    EXPECT_EQ(host().presents().back().extents.x2, 640);
    EXPECT_EQ(host().presents().back().extents.y2, 480);
}
