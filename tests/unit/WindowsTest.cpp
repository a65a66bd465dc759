/*
 * Plays the user against the Toolbox's window calls and the program's own DoEvent, on a desktop of
 * 640 by 480 pixels. For a drag or a zoom, a test queues the mouse's release in the host before it
 * hands DoEvent the mouse-down, because the mouse is followed inside that call until the release.
 * Results are read from the window's bounds, from later events or from the host's pixels; several
 * tests first call WaitNextEvent with an empty mask, so that pending drawing is presented.
 */
#include "Fixture.h"
#include "main.h"

using toolbox::MouseInput;

namespace {

// Takes the position across before the one down, as the tests write them; Point itself holds v
// first.
Point at(SInt16 h, SInt16 v) { return Point{v, h}; }

EventRecord mouseDownAt(Point where) { return EventRecord{mouseDown, 0, 0, where, 0}; }

}  // namespace

TEST_F(ToolboxTest, FindWindowNamesEveryPart) {
    // Content 100..300 x 100..200 below a 20-pixel title bar: close box at the left of the
    // bar, zoom box at its right, grow box in the content's bottom-right corner.
    WindowRef doc = makeDocument(100, 100, 300, 200);
    struct Case {
        SInt16 h, v;
        SInt16 part;
        bool hitsDoc;
    } cases[] = {
        {5, 5, inMenuBar, false},   {50, 300, inDesk, false},  {150, 150, inContent, true},
        {200, 85, inDrag, true},    {113, 90, inGoAway, true}, {285, 90, inZoomOut, true},
        {295, 195, inGrow, true},   {99, 150, inDrag, true},  // the frame's border
    };
    for (const auto& c : cases) {
        // Starts as a pointer that is neither null nor a window, so a miss passes only if
        // FindWindow itself stores null.
        WindowRef found = reinterpret_cast<WindowRef>(1234);
        EXPECT_EQ(FindWindow(at(c.h, c.v), &found), c.part) << c.h << "," << c.v;
        EXPECT_EQ(found, c.hitsDoc ? doc : nullptr) << c.h << "," << c.v;
    }
    HideMenuBar();
    WindowRef found;
    EXPECT_EQ(FindWindow(at(5, 5), &found), inDesk) << "a hidden menu bar is not hit";
}

TEST_F(ToolboxTest, APlainBoxWindowIsAllContent) {
    // The window covers the screen, and with the menu bar shown (0, 0) would belong to the bar.
    // (639, 479) is the last pixel inside, as a Rect's right and bottom edges lie outside it.
    HideMenuBar();
    Rect bounds = (**GetMainDevice()).gdRect;
    WindowRef w = NewCWindow(nullptr, &bounds, (ConstStr255Param) "\005Hello", true, plainDBox, (WindowRef)-1L,
                             true, 0);
    for (Point p : {at(0, 0), at(639, 479), at(320, 10)}) {
        WindowRef found;
        EXPECT_EQ(FindWindow(p, &found), inContent);
        EXPECT_EQ(found, w);
    }
}

TEST_F(ToolboxTest, SelectWindowChangesTheFrontWindow) {
    WindowRef a = makeDocument(50, 50, 200, 200);
    WindowRef b = makeDocument(100, 100, 300, 300);
    EXPECT_EQ(FrontWindow(), b);
    WindowRef found;
    EXPECT_EQ(FindWindow(at(150, 150), &found), inContent);
    EXPECT_EQ(found, b) << "the front window is hit where both are";
    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), a);
    FindWindow(at(150, 150), &found);
    EXPECT_EQ(found, a);
}

TEST_F(ToolboxTest, AClickInABackWindowsContentSelectsIt) {
    WindowRef a = makeDocument(50, 50, 200, 200);
    makeDocument(300, 300, 400, 400);
    EventRecord e = mouseDownAt(at(60, 60));
    DoEvent(&e);
    EXPECT_EQ(FrontWindow(), a);
}

TEST_F(ToolboxTest, DragFollowsTheMouseUntilReleaseInsideTheDesktop) {
    HideMenuBar();
    WindowRef w = makeDocument(100, 100, 300, 200);
    host().inject(mouse(MouseInput::Phase::move, 250, 110));
    host().inject(mouse(MouseInput::Phase::move, 260, 130));
    host().inject(mouse(MouseInput::Phase::up, 260, 130));
    EventRecord e = mouseDownAt(at(200, 90));
    DoEvent(&e);
    const Rect& c = ToolboxTestView::content(w);
    // Press and release differ by 60 across and 40 down, so the content goes from (100, 100) to
    // (160, 140). The moves in between do not add to that.
    EXPECT_EQ(c.left, 160);
    EXPECT_EQ(c.top, 140);
    EXPECT_EQ(host().pixel(170, 150), kWhite) << "the content was drawn where the window went";

    // The mouse is kept inside the desktop's bounds.
    host().inject(mouse(MouseInput::Phase::up, 5000, 5000));
    e = mouseDownAt(at(200, 130));
    DoEvent(&e);
    // `c` refers to the window's own content rectangle, so it shows the second drag too. The
    // release at 5000 counts as (639, 479): left becomes 160 + 439 = 599, top 140 + 349 = 489.
    EXPECT_EQ(c.left, 160 + 639 - 200);
    EXPECT_EQ(c.top, 140 + 479 - 130);
}

// A window's change reaches the screen by itself: what it uncovered shows the desktop again,
// and where it went shows the window, with nothing flushed by the program.
TEST_F(ToolboxTest, ADragAndAZoomShowWhereTheWindowWasAndWhereItIs) {
    HideMenuBar();
    makeDocument(100, 100, 300, 200);
    WaitNextEvent(0, nullptr, 0, nullptr);
    const uint32_t desk = host().pixel(5, 400);
    // The content is white, so on a white desktop the checks below would prove nothing.
    ASSERT_NE(desk, kWhite);

    host().inject(mouse(MouseInput::Phase::up, 260, 130));
    EventRecord e = mouseDownAt(at(200, 90));
    DoEvent(&e);
    WaitNextEvent(0, nullptr, 0, nullptr);
    // The drag takes the content to 160..360 x 140..240, which leaves (110, 110) bare and newly
    // covers (350, 230).
    EXPECT_EQ(host().pixel(110, 110), desk) << "where it was";
    EXPECT_EQ(host().pixel(350, 230), kWhite) << "where it went";

    const Point zoom = at(285 + 60, 90 + 40);
    host().inject(mouse(MouseInput::Phase::up, zoom.h, zoom.v));
    e = mouseDownAt(zoom);
    DoEvent(&e);
    WaitNextEvent(0, nullptr, 0, nullptr);
    EXPECT_EQ(host().pixel(5, 400), kWhite) << "zoomed out over the desktop";
}

TEST_F(ToolboxTest, ZoomBoxReleasedInsideZoomsOutAndBackIn) {
    HideMenuBar();
    WindowRef w = makeDocument(100, 100, 300, 200);
    // Settles the update a new window asks for, so that the update event awaited below comes from
    // the zoom.
    BeginUpdate(w);
    EndUpdate(w);
    const Point zoom = at(285, 90);

    host().inject(mouse(MouseInput::Phase::up, 400, 400));  // released outside: nothing
    EventRecord e = mouseDownAt(zoom);
    DoEvent(&e);
    Rect r;
    GetWindowPortBounds(w, &r);
    EXPECT_EQ(r.right, 200);

    host().inject(mouse(MouseInput::Phase::up, zoom.h, zoom.v));
    DoEvent(&e);
    GetWindowPortBounds(w, &r);
    // The screen less a pixel of frame on either side is 638 wide; less the 20-pixel title bar and
    // a pixel below, it is 459 high.
    EXPECT_EQ(r.right, 640 - 2);
    EXPECT_EQ(r.bottom, 480 - 21);
    EXPECT_EQ(GetWindowPort(w), [] { GrafPtr p; GetPort(&p); return p; }()) << "its port stays current";
    EventRecord update;
    ASSERT_TRUE(WaitNextEvent(updateMask, &update, 0, nullptr));
    EXPECT_EQ(update.what, updateEvt);
    EXPECT_EQ(update.message, static_cast<UInt32>(reinterpret_cast<uintptr_t>(w)));

    WindowRef found;
    const SInt16 part = FindWindow(at(640 - 15, 5), &found);
    EXPECT_EQ(part, inZoomIn);
    host().inject(mouse(MouseInput::Phase::up, 640 - 15, 5));
    e = mouseDownAt(at(640 - 15, 5));
    DoEvent(&e);
    GetWindowPortBounds(w, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
}

namespace {
// atexit takes a plain function pointer, so its lambda can capture nothing and the window has to
// reach it through a global.
WindowRef gClosed;
}  // namespace

// The window is disposed of first; the program ends after.
TEST_F(ToolboxTest, AClickInTheCloseBoxEndsTheProgram) {
    gClosed = makeDocument(100, 100, 300, 200);
    EventRecord e = mouseDownAt(at(113, 90));
    WindowRef found;
    ASSERT_EQ(FindWindow(e.where, &found), inGoAway);
    // The block runs in a child process, so ending the program does not end the tests. The handler
    // prints during the exit, after DoEvent has dealt with the window.
    EXPECT_EXIT(
        {
            std::atexit([] {
                std::fprintf(stderr, "at the exit the window %s\n", toolbox::windowManager().find(gClosed) ? "is there" : "is gone");
            });
            DoEvent(&e);
        },
        testing::ExitedWithCode(0), "^at the exit the window is gone\n$");
}

TEST_F(ToolboxTest, DisposeWindowUncoversWhatWasBehind) {
    HideMenuBar();
    WindowRef w = makeDocument(100, 100, 300, 200);
    WaitNextEvent(0, nullptr, 0, nullptr);  // presents what is pending
    EXPECT_EQ(host().pixel(150, 150), kWhite);
    DisposeWindow(w);
    WaitNextEvent(0, nullptr, 0, nullptr);
    EXPECT_NE(host().pixel(150, 150), kWhite);
    EXPECT_EQ(host().pixel(150, 150), host().pixel(5, 5)) << "desktop again";
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(ToolboxTest, UpdateEventsFollowInvalidationUntilTheUpdateIsDone) {
    WindowRef w = makeDocument(100, 100, 300, 200);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr)) << "a new window needs drawing";
    EXPECT_EQ(e.what, updateEvt);
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));

    Rect r;
    SetRect(&r, 0, 0, 10, 10);
    InvalWindowRect(w, &r);
    EXPECT_FALSE(WaitNextEvent(everyEvent & ~updateMask, &e, 0, nullptr)) << "masked out";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    EXPECT_EQ(e.what, updateEvt);
    EXPECT_EQ(reinterpret_cast<WindowRef>(static_cast<uintptr_t>(e.message)), w);
    // Being returned does not use an update event up: it comes again until BeginUpdate and
    // EndUpdate have settled the invalid area.
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr)) << "still needs updating";
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
}

// The title's ink lies in the title bar, between the boxes, as far from one end as from the other.
TEST_F(ToolboxTest, ADocumentWindowsTitleIsCentredInItsTitleBar) {
    HideMenuBar();
    makeDocument(100, 100, 400, 200);
    presentPending();
    const int barTop = 80, barBottom = 100;
    const uint32_t bar = host().pixel(140, barTop + 10);
    // The two start out crossed, so a bar without ink leaves x1 above x2 and fails the assertion
    // below.
    int x1 = 640, x2 = 0;
    for (int y = barTop + 1; y < barBottom - 1; ++y)
        for (int x = 99 + 8 + 12 + 1; x < 401 - 8 - 12 - 1; ++x)
            if (host().pixel(x, y) != bar) x1 = std::min(x1, x), x2 = std::max(x2, x + 1);
    ASSERT_LT(x1, x2) << "no title drawn";
    EXPECT_GT(x2 - x1, 20);
    // x1 + x2 is twice the title's centre, and 99 + 401 = 500 puts the bar's centre at 250. A
    // difference of 2 is one pixel off centre: ink over 220..281 sums to 501 and passes.
    EXPECT_LE(std::abs((x1 + x2) - (99 + 401)), 2);
}

TEST_F(ToolboxTest, AClickWhoseReleaseCameWithItDoesNotDrag) {
    HideMenuBar();
    WindowRef w = makeDocument(100, 100, 300, 200);
    host().inject(mouse(MouseInput::Phase::down, 200, 90));
    host().inject(mouse(MouseInput::Phase::up, 200, 90));
    host().injectAt(host().now() + std::chrono::seconds(1), mouse(MouseInput::Phase::move, 400, 400));
    EventRecord e;
    // The mask takes the press alone and leaves the release queued, so the drag meets the release
    // before the move that comes a second later.
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    DoEvent(&e);
    const Rect& c = ToolboxTestView::content(w);
    EXPECT_EQ(c.left, 100);
    EXPECT_EQ(c.top, 100);
    EXPECT_FALSE(WaitNextEvent(mUpMask, &e, 0, nullptr)) << "the drag took its release";
}
