/*
 * Checks drawing, flushing, regions, the cursor and the screen's description by their visible
 * results. Drawing goes to the current port, and portPixel reads it back there, while host().pixel
 * reads the screen, which changes only once QDFlushPortBuffer has sent the port's pixels on.
 * makeCanvas makes its new window's port current, so a test with two windows must set the port
 * again before drawing in the first. Rectangles leave out their right and bottom edges, so many
 * checks probe neighbouring pixels on both sides of an edge.
 */
#include "Fixture.h"

namespace {

// A document window to draw in: its port current.
WindowRef makeCanvas(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    WindowRef w = makeDocument(left, top, right, bottom);
    SetPortWindowPort(w);
    return w;
}

// Colour channels are 16 bits wide, so full white is 0xFFFF in each; the pixel checks compare with
// the fixture's kWhite and kBlack instead.
const RGBColor kWhiteC{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlackC{0, 0, 0};

}  // namespace

TEST_F(ToolboxTest, SetRectTakesLeftTopRightBottom) {
    Rect r;
    SetRect(&r, 1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
}

TEST_F(ToolboxTest, PaintRectFillsWithTheForeColourClippedToThePort) {
    HideMenuBar();
    WindowRef w = makeCanvas(100, 100, 200, 150);
    RGBBackColor(&kWhiteC);
    RGBForeColor(&kBlackC);
    Rect r;
    // The port is 100 by 50, so what remains is columns 0 to 19 and rows 10 to 49. The checks take
    // two opposite corners of that area and one pixel just past its right and top edges.
    SetRect(&r, -30, 10, 20, 1000);  // reaches past the left and bottom edges
    PaintRect(&r);
    EXPECT_EQ(portPixel(w, 0, 10), kBlack);
    EXPECT_EQ(portPixel(w, 19, 49), kBlack);
    EXPECT_EQ(portPixel(w, 20, 10), kWhite);
    EXPECT_EQ(portPixel(w, 0, 9), kWhite);
}

TEST_F(ToolboxTest, EmptyAndInvertedRectsPaintNothing) {
    WindowRef w = makeCanvas(100, 100, 200, 150);
    RGBForeColor(&kBlackC);
    // A Rect's fields run top, left, bottom, right, unlike SetRect's arguments. The first has no
    // height, the second has its right edge left of its left edge, the third has its bottom above
    // its top.
    for (const Rect& r : {Rect{10, 10, 10, 20}, Rect{10, 20, 20, 10}, Rect{20, 10, 10, 20}}) PaintRect(&r);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y) ASSERT_EQ(portPixel(w, x, y), kWhite) << x << "," << y;
}

TEST_F(ToolboxTest, SixteenBitEdgesNeitherOverflowNorWrap) {
    WindowRef w = makeCanvas(0, 30, 64, 94);
    RGBForeColor(&kBlackC);
    // This rectangle is 65535 wide, more than a signed 16-bit number holds, and moving its edges
    // by the window's position passes that range too. Sums kept in 16 bits could turn it empty.
    Rect all{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX};
    PaintRect(&all);
    EXPECT_EQ(portPixel(w, 0, 0), kBlack);
    EXPECT_EQ(portPixel(w, 63, 63), kBlack);

    RGBForeColor(&kWhiteC);
    // Starts at column 32000, far right of the 64-wide port. White showing in the last column
    // would mean an edge had wrapped round into the window.
    Rect farRight{0, 32000, 64, INT16_MAX};
    PaintRect(&farRight);
    EXPECT_EQ(portPixel(w, 63, 0), kBlack);
}

TEST_F(ToolboxTest, EraseRectBetweenBeginAndEndUpdateTouchesOnlyTheUpdateRegion) {
    WindowRef w = makeCanvas(100, 100, 200, 150);
    BeginUpdate(w);  // a new window needs updating whole; take that first
    EndUpdate(w);
    RGBBackColor(&kBlackC);
    Rect part;
    SetRect(&part, 10, 10, 30, 20);
    InvalWindowRect(w, &part);
    BeginUpdate(w);
    Rect all;
    // Asks for the whole port, yet only columns 10 to 29 and rows 10 to 19 may change, because
    // BeginUpdate limits drawing to the invalidated part.
    EraseRect(GetWindowPortBounds(w, &all));
    EndUpdate(w);
    EXPECT_EQ(portPixel(w, 10, 10), kBlack);
    EXPECT_EQ(portPixel(w, 29, 19), kBlack);
    EXPECT_EQ(portPixel(w, 30, 10), kWhite);
    EXPECT_EQ(portPixel(w, 9, 10), kWhite);
    EraseRect(&all);  // after EndUpdate nothing limits drawing
    EXPECT_EQ(portPixel(w, 0, 0), kBlack);
}

TEST_F(ToolboxTest, OnlyFlushedPixelsReachTheScreen) {
    HideMenuBar();
    WindowRef w = makeCanvas(100, 100, 300, 200);
    // Sends whatever the new window still owes the screen and then forgets it, so the single
    // present counted below is the one this test causes.
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    host().clearPresents();

    RGBForeColor(&kBlackC);
    Rect left, right;
    SetRect(&left, 0, 0, 50, 100);
    SetRect(&right, 150, 0, 200, 100);
    PaintRect(&left);
    PaintRect(&right);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &left);
    // The region is in the port's coordinates and the present in the screen's: with the window at
    // (100, 100), columns 0 to 50 arrive as 100 to 150 and rows 0 to 100 as 100 to 200.
    QDFlushPortBuffer(GetWindowPort(w), rgn);

    EXPECT_EQ(host().pixel(100, 100), kBlack);
    EXPECT_EQ(host().pixel(149, 199), kBlack);
    EXPECT_EQ(host().pixel(250, 100), kWhite) << "painted but not flushed";
    ASSERT_EQ(host().presents().size(), 1u);
    const auto& p = host().presents().back().boxes;
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].x1, 100);
    EXPECT_EQ(p[0].y1, 100);
    EXPECT_EQ(p[0].x2, 150);
    EXPECT_EQ(p[0].y2, 200);

    // A null flush sends what was drawn and not yet flushed, the right half among it.
    QDFlushPortBuffer(GetWindowPort(w), nullptr);
    EXPECT_EQ(host().pixel(250, 100), kBlack);
    // The extents may start left of the newly sent half but must reach its right edge; the two
    // checks on x2 together fix it at 300, the window's own edge.
    const auto& e = host().presents().back().extents;
    EXPECT_LE(e.x1, 250);
    EXPECT_GE(e.x2, 300);
    EXPECT_LE(e.x2, 300) << "nothing beyond the window";
}

TEST_F(ToolboxTest, AFlushIsClippedToWhatOfTheWindowShows) {
    HideMenuBar();
    WindowRef back = makeCanvas(0, 30, 300, 200);
    WindowRef front = makeCanvas(100, 60, 200, 120);
    (void)front;
    QDFlushPortBuffer(GetWindowPort(back), nullptr);
    // Making the front window left its port current, so the back one has to be chosen again before
    // painting.
    SetPortWindowPort(back);
    RGBForeColor(&kBlackC);
    Rect all;
    PaintRect(GetWindowPortBounds(back, &all));
    const uint32_t frontPixel = host().pixel(150, 90);
    QDFlushPortBuffer(GetWindowPort(back), nullptr);
    EXPECT_EQ(host().pixel(10, 100), kBlack);
    EXPECT_EQ(host().pixel(150, 90), frontPixel) << "the window in front was painted over";
    // Two boxes overlap when each starts before the other ends, on both axes. A box that merely
    // touches the front window, say one ending at column 100, passes.
    for (const auto& b : host().presents().back().boxes)
        EXPECT_FALSE(b.x1 < 200 && b.x2 > 100 && b.y1 < 120 && b.y2 > 60) << "presented under the front window";
}

TEST_F(ToolboxTest, MainDeviceAndGrayRegionDescribeTheScreen) {
    // Starts again at a size other than the 640 by 480 seen in ProgramTest, so fixed numbers would
    // not pass.
    startToolbox(800, 600);
    const Rect screen = (**GetMainDevice()).gdRect;
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.top, 0);
    EXPECT_EQ(screen.right, 800);
    EXPECT_EQ(screen.bottom, 600);

    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    EXPECT_GT(gray.top, 0) << "the menu bar is not desktop";
    HideMenuBar();
    GetRegionBounds(GetGrayRgn(), &gray);
    EXPECT_EQ(gray.top, 0);
    EXPECT_EQ(gray.bottom, 600);
    EXPECT_EQ(gray.right, 800);
}

// Hides are counted: two take the level to -2, one show brings it to -1, still hidden, and the
// second to 0, visible. The extra show must leave it at 0; at 1, the last hide would not hide
// anything.
TEST_F(ToolboxTest, HiddenCursorStaysHiddenUntilEveryHideIsUndone) {
    InitCursor();
    EXPECT_TRUE(host().cursorVisible());
    HideCursor();
    HideCursor();
    EXPECT_FALSE(host().cursorVisible());
    ShowCursor();
    EXPECT_FALSE(host().cursorVisible());
    ShowCursor();
    EXPECT_TRUE(host().cursorVisible());
    ShowCursor();  // cannot go above shown
    HideCursor();
    EXPECT_FALSE(host().cursorVisible());
}

TEST_F(ToolboxTest, RegionsFollowTheirRectangles) {
    RgnHandle rgn = NewRgn();
    EXPECT_TRUE(EmptyRgn(rgn));
    Rect r, bounds;
    // The left edge is off the screen on purpose: a region keeps its rectangle's bounds without
    // clipping them.
    SetRect(&r, -50, 0, 400, 480);
    RectRgn(rgn, &r);
    GetRegionBounds(rgn, &bounds);
    EXPECT_EQ(bounds.left, -50);
    EXPECT_EQ(bounds.right, 400);
    // Right is less than left, so the region becomes empty and its earlier bounds are replaced,
    // not kept.
    SetRect(&r, 10, 10, 5, 20);
    RectRgn(rgn, &r);
    EXPECT_TRUE(EmptyRgn(rgn));
    DisposeRgn(rgn);
}

TEST_F(ToolboxTest, AReferenceKeptPastItsDisposalNamesNothingNew) {
    WindowRef old = makeCanvas(100, 100, 200, 200);
    GrafPtr saved;
    GetPort(&saved);
    RgnHandle oldRgn = NewRgn();
    DisposeWindow(old);
    DisposeRgn(oldRgn);
    // Made right after the disposals, so a stale reference that found a reused place would reach
    // these new objects.
    WindowRef fresh = makeCanvas(100, 100, 200, 200);
    RgnHandle freshRgn = NewRgn();
    Rect r;
    SetRect(&r, 0, 0, 10, 10);
    RectRgn(oldRgn, &r);
    EXPECT_TRUE(EmptyRgn(freshRgn));
    // The saved port belonged to the disposed window. Painting after this call must not land in
    // the fresh window, which stands at the same place with the same size.
    SetPort(saved);
    RGBForeColor(&kBlackC);
    PaintRect(&r);
    EXPECT_EQ(portPixel(fresh, 5, 5), kWhite);
    // FindWindow writes the window it finds into old, which from here on holds a live reference
    // again.
    EXPECT_EQ(FindWindow(Point{150, 150}, &old), inContent);
    EXPECT_EQ(old, fresh);
}
