// The moving bars, frame by frame.
#include <algorithm>
#include <vector>

#include "quickdraw/Box.h"

#include "Fixture.h"
#include "ProgramStart.h"
#include "main.h"

namespace {

class AnimationTest : public ToolboxTest {
protected:
    void start(int width, int height) {
        startToolbox(width, height);
        Initialize();
        HideMenuBar();
        HideCursor();
        MakeWindow();
        DrawWindow(gWindow);
        host().clearPresents();
    }

    // One frame as the timer draws it; returns the band the program flushed, as it gave it,
    // once what reached the host is seen to be that band: nothing presented outside it, and
    // the screen showing the port inside it.
    Rect frame() {
        const size_t before = host().presentCount();
        MyTimerProc(nullptr, gWindow);
        const auto handles = toolbox::regionTable().handles();
        EXPECT_EQ(handles.size(), 1u) << "one flush region, made once";
        Rect band;
        GetRegionBounds(handles.front(), &band);
        Rect port;
        GetWindowPortBounds(gWindow, &port);
        const int left = std::max(band.left, port.left), right = std::min(band.right, port.right);
        const auto& presents = host().presents();
        const size_t made = std::min(host().presentCount() - before, presents.size());
        for (size_t k = presents.size() - made; k < presents.size(); ++k)
            for (const auto& b : presents[k].boxes)
                EXPECT_TRUE(b.x1 >= left && b.x2 <= right && b.y1 >= band.top && b.y2 <= band.bottom)
                    << "presented " << b.x1 << ".." << b.x2 << " x " << b.y1 << ".." << b.y2 << " outside the band "
                    << band.left << ".." << band.right;
        const int y = port.bottom / 2;
        for (int x = left; x < right; ++x)
            if (host().pixel(x, y) != portPixel(gWindow, x, y)) {
                ADD_FAILURE() << "the screen does not show the port's band at x " << x;
                break;
            }
        return band;
    }

    bool white(int x) { return host().pixel(x, 0) == kWhite && host().pixel(x, host_height() - 1) == kWhite; }
    int host_height() { return gBounds.bottom; }
};

// Where the first bar stands frame after frame, from the motion's description: for a
// window wider than 350 pixels, up from 0 by 15 to the first multiple of 15 at or past
// width - 350, and back down to 0; for narrower ones, the sequences worked out by hand.
std::vector<int> course(int width, int frames) {
    std::vector<int> cycle;
    if (width == 360) cycle = {0, 15};
    else if (width == 350) cycle = {0, 15, 0, -15};
    else if (width == 300) cycle = {0, 15, 0, -15, -30, -45, -60, -45, -30, -15};
    else {
        const int turn = (width - 350 + 14) / 15 * 15;
        for (int i = 0; i < turn; i += 15) cycle.push_back(i);
        for (int i = turn; i > 0; i -= 15) cycle.push_back(i);
    }
    std::vector<int> all;
    for (int k = 0; k < frames; ++k) all.push_back(cycle[k % cycle.size()]);
    return all;
}

}  // namespace

TEST_F(AnimationTest, TheFirstFrame) {
    start(640, 480);
    const Rect band = frame();
    EXPECT_EQ(band.left, -50);
    EXPECT_EQ(band.right, 400);
    EXPECT_EQ(band.top, 0);
    EXPECT_EQ(band.bottom, 480);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(white(x), x < 350 && x % 100 < 50) << x;
    ASSERT_EQ(host().presents().size(), 1u);
    // Of the band, what changed on the black screen: the bars.
    const auto& presented = host().presents().back().boxes;
    ASSERT_EQ(presented.size(), 4u);
    for (const auto& b : presented) {
        EXPECT_EQ(b.x1 % 100, 0);
        EXPECT_EQ(b.x2, b.x1 + 50);
        EXPECT_EQ(b.y1, 0);
        EXPECT_EQ(b.y2, 480);
    }
    EXPECT_EQ(host().presents().back().extents.x2, 350);
    EXPECT_EQ(frame().left + 50, 15) << "then i = 15";
}

TEST_F(AnimationTest, TheCourseOfTheMotion) {
    for (int width : {640, 1024, 1280, 1366, 449, 360, 350, 300}) {
        SCOPED_TRACE(width);
        EXPECT_EXIT(
            {
                start(width, 40);
                const auto expected = course(width, 200);
                for (size_t k = 0; k < expected.size(); ++k) {
                    const int i = frame().left + 50;
                    if (i != expected[k]) {
                        std::fprintf(stderr, "frame %zu at %d, not %d\n", k + 1, i, expected[k]);
                        std::exit(1);
                    }
                }
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(AnimationTest, At1024TheTurnsFallOnFrames46And91) {
    start(1024, 40);
    std::vector<int> at;
    for (int k = 0; k < 181; ++k) at.push_back(frame().left + 50);
    EXPECT_EQ(std::find(at.begin(), at.end(), 675) - at.begin() + 1, 46);
    EXPECT_EQ(std::find(at.begin() + 1, at.end(), 0) - at.begin() + 1, 91);
    EXPECT_TRUE(std::equal(at.begin(), at.begin() + 90, at.begin() + 90));
}

// Compares the window's port, not the screen: the screen changes only where something was
// presented, so a band too narrow for what the frame drew would look right there.
TEST_F(AnimationTest, EveryChangedPixelLiesInsideTheBandPresented) {
    start(640, 8);
    const auto portRow = [&] {
        std::vector<uint32_t> row;
        for (int x = 0; x < 640; ++x) row.push_back(portPixel(gWindow, x, 4));
        return row;
    };
    for (int k = 0; k < 90; ++k) {
        const auto before = portRow();
        host().clearPresents();
        frame();
        ASSERT_EQ(host().presents().size(), 1u);
        const auto& p = host().presents().back();
        EXPECT_EQ(p.extents.y1, 0);
        EXPECT_EQ(p.extents.y2, 8) << "full height";
        const auto after = portRow();
        for (int x = 0; x < 640; ++x) {
            if (after[x] == before[x]) continue;
            const bool presented = std::any_of(p.boxes.begin(), p.boxes.end(), [&](const pixman_box32_t& b) {
                return x >= b.x1 && x < b.x2 && 4 >= b.y1 && 4 < b.y2;
            });
            ASSERT_TRUE(presented) << "frame " << k << " x " << x;
        }
    }
}

// A frame flushes its band, not all the port holds unflushed: drawing elsewhere in the port
// that nothing flushed stays off the screen (frame() finds it presented otherwise).
TEST_F(AnimationTest, TheFlushSendsTheBandAlone) {
    start(640, 480);
    Rect elsewhere;
    SetRect(&elsewhere, 560, 100, 600, 140);
    const RGBColor kGrey = {0x8000, 0x8000, 0x8000};
    SetPortWindowPort(gWindow);
    RGBForeColor(&kGrey);
    PaintRect(&elsewhere);
    ASSERT_NE(portPixel(gWindow, 580, 120), kBlack);
    const Rect band = frame();
    EXPECT_LE(band.right, 560);
    EXPECT_EQ(host().pixel(580, 120), kBlack) << "unflushed drawing outside the band";
    EXPECT_EQ(host().pixel(25, 120), kWhite) << "the first bar";
}

TEST_F(AnimationTest, AFrameRestoresThePortThatWasCurrent) {
    start(640, 480);
    Rect bounds;
    SetRect(&bounds, 50, 50, 150, 150);
    WindowRef other = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, nullptr, false, 0);
    SetPortWindowPort(other);
    frame();
    GrafPtr port;
    GetPort(&port);
    EXPECT_EQ(port, GetWindowPort(other));
}

TEST_F(AnimationTest, TheTimerDrawsAFrameEveryFiftyMilliseconds) {
    start(640, 480);
    InstallTimer();
    EventRecord e;
    const auto begin = host().now();
    WaitNextEvent(everyEvent, &e, 60, nullptr);
    ASSERT_EQ(host().presents().size(), 20u);
    for (size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(host().presents()[k].when - begin, k * std::chrono::milliseconds(50));
        // The last bar's leading edge: what changed ends there.
        EXPECT_EQ(host().presents()[k].extents.x2, int(15 * k) + 350);
    }
}

// The screen shrinks while the bars are past its new turning point, moving right: they turn
// once and come back, rather than turning on every frame where they are.
TEST_F(AnimationTest, TheBarsComeBackAfterTheScreenShrinksUnderThem) {
    start(1024, 40);
    while (frame().left + 50 != 615) {
    }
    host().resizeScreen(800, 40);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    DoEvent(&e);
    int k = 1;
    while (k <= 100 && frame().left + 50 != 0) ++k;
    EXPECT_LE(k, 100) << "the first bar back at x = 0";
    EXPECT_EQ(host().pixel(0, 20), kWhite);
    EXPECT_EQ(host().pixel(49, 20), kWhite);
    EXPECT_EQ(host().pixel(50, 20), kBlack);
}

// A shrink that leaves the bars past the new turning point brings them to it at once, and
// the course goes on from there as it would have: 2430 wide turns at 2085, 771 wide at 435.
TEST_F(AnimationTest, AfterAShrinkTheBarsAreAtTheNewTurningPointAtOnce) {
    struct Row {
        const char* when;
        int width, at, times, shrunk;
        std::vector<std::pair<int, int>> then;  // frame after the change, where the first bar is
    };
    const std::vector<Row> rows{
        {"far right, going right", 2430, 1800, 1, 771, {{0, 435}, {1, 420}, {2, 405}, {29, 0}, {30, 15}, {58, 435}, {59, 420}}},
        {"far right, going left", 2430, 1500, 2, 771, {{0, 435}, {1, 420}, {29, 0}, {30, 15}, {58, 435}}},
        {"just past, going right", 1024, 615, 1, 800, {{0, 450}, {1, 435}, {30, 0}, {31, 15}}},
        {"inside still, going right", 1024, 300, 1, 800, {{0, 315}, {1, 330}, {9, 450}, {10, 435}}},
        // The clamp's own edge: one step past the new turning point.
        {"one step past, going right", 1024, 450, 1, 800, {{0, 450}, {1, 435}}},
        {"one step past, going left", 1024, 480, 2, 800, {{0, 450}, {1, 435}}},
        // 351 wide turns at 15; 350 and less have no turning point: the bars come to 0, where
        // the course begins, and go on the way they were going.
        {"onto the narrowest turn", 2430, 1800, 1, 351, {{0, 15}, {1, 0}, {2, 15}}},
        {"to 350, going right", 1230, 855, 1, 350, {{0, 0}, {1, 15}, {2, 0}, {3, -15}, {4, 0}}},
        {"to 300, going right", 1230, 855, 1, 300, {{0, 0}, {1, 15}, {2, 0}, {3, -15}, {6, -60}, {10, 0}}},
        {"to 300, going left", 8192, 7050, 2, 300, {{0, 0}, {1, -15}, {2, -30}, {4, -60}, {5, -45}}},
        {"to 300, one step past", 1230, 30, 1, 300, {{0, 0}, {1, 15}, {2, 0}}},
        {"to 300, at the course's end", 1230, 0, 1, 300, {{0, 15}, {1, 0}, {2, -15}, {3, -30}}},
        {"to 10, going right", 8192, 7050, 1, 10, {{0, 0}, {1, 15}, {2, 0}, {25, -345}, {26, -330}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.when);
        EXPECT_EXIT(
            {
                start(row.width, 40);
                for (int seen = 0, k = 0; seen < row.times; ++k) {
                    if (k == 10000) {
                        std::fprintf(stderr, "the bars never stood at %d\n", row.at);
                        std::exit(1);
                    }
                    if (frame().left + 50 == row.at) ++seen;
                }
                host().resizeScreen(row.shrunk, 40);
                EventRecord e;
                if (WaitNextEvent(everyEvent, &e, 0, nullptr)) DoEvent(&e);
                std::vector<int> course{frame().left + 50};
                // On the screen at once: the first frame after shows a bar.
                bool shown = false;
                for (int x = 0; x < row.shrunk; ++x) shown = shown || host().pixel(x, 20) == kWhite;
                if (!shown) {
                    std::fprintf(stderr, "no bar on the screen in the first frame after the change\n");
                    std::exit(1);
                }
                for (int k = 1; k < 60; ++k) course.push_back(frame().left + 50);
                for (const auto& [k, i] : row.then)
                    if (course[size_t(k)] != i) {
                        std::fprintf(stderr, "frame %d after the change at %d, not %d\n", k, course[size_t(k)], i);
                        std::exit(1);
                    }
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Frames go to the screen straight from the window's port: nothing is composed, and no
// buffer but the port's is ever made.
TEST_F(AnimationTest, AFullScreenWindowIsPresentedFromItsOwnPort) {
    start(640, 480);
    const toolbox::PixelBuffer& port =
        ToolboxTestView::portPixels(gWindow).buffer();
    for (int k = 0; k < 5; ++k) frame();
    ASSERT_EQ(host().presents().size(), 5u);
    for (const auto& p : host().presents()) EXPECT_EQ(p.source, &port);
    EXPECT_EQ(host().buffersAllocated(), 1u);
}

// A new screen size reaches the window, which covers the screen again and is updated, and
// the next frames span the new height and turn at the new width.
TEST_F(AnimationTest, TheBarsFollowTheScreenWhenItChangesSize) {
    start(640, 480);
    frame();
    host().resizeScreen(1024, 300);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr));
    ASSERT_EQ(e.what, updateEvt);
    DoEvent(&e);
    Rect bounds;
    GetWindowPortBounds(gWindow, &bounds);
    EXPECT_EQ(bounds.right, 1024);
    EXPECT_EQ(bounds.bottom, 300);
    EXPECT_EQ(gBounds.bottom, 480) << "the program's own record of the start-up screen stays";
    int i = 0;
    for (int k = 0; k < 60; ++k) i = std::max(i, frame().left + 50);
    EXPECT_EQ(i, 675) << "turns at the new width";
    EXPECT_EQ(host().presents().back().extents.y2, 300);
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(host().pixel(x, 299), host().pixel(x, 0)) << "full height at " << x;
}

namespace {

// The headless host, counting the pixels written into the buffers it makes.
class CountingHost final : public toolbox::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    std::unique_ptr<toolbox::PixelBuffer> allocate(int width, int height) override {
        return std::make_unique<Counting>(HeadlessHost::allocate(width, height), written);
    }
    int64_t written = 0;

private:
    class Counting final : public toolbox::PixelBuffer {
    public:
        Counting(std::unique_ptr<PixelBuffer> pixels, int64_t& written) : pixels_(std::move(pixels)), written_(written) {}
        pixman_image_t* drawable() override {
            written_ += int64_t(pixman_image_get_width(image())) * pixman_image_get_height(image());
            return pixels_->drawable();
        }
        pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) override {
            if (!toolbox::isEmpty(area)) written_ += int64_t(area.x2 - area.x1) * (area.y2 - area.y1);
            return pixels_->drawable(area, drawing);
        }
        pixman_image_t* image() const override { return pixels_->image(); }

    private:
        std::unique_ptr<PixelBuffer> pixels_;
        int64_t& written_;
    };
};

}  // namespace

// The host shows black from the start: start-up presents nothing, the first present is the
// first frame's band, and of the whole screen only the bars are ever written.
TEST(StartUp, TheFirstPresentIsTheFirstBand) {
    auto made = std::make_unique<CountingHost>(1920, 1080);
    CountingHost& host = *made;
    toolbox::Toolbox::start(std::move(made));
    startProgram();
    EXPECT_EQ(host.presentCount(), 0u);
    EXPECT_EQ(host.written, 0);
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 1, nullptr);  // the first frame
    ASSERT_EQ(host.presents().size(), 1u);
    // Of the band, what changed: the bars.
    const auto& first = host.presents().front().extents;
    EXPECT_EQ(host.presents().front().boxes.size(), 4u);
    EXPECT_EQ(first.x1, 0);
    EXPECT_EQ(first.x2, 350);
    EXPECT_EQ(first.y2, 1080);
    EXPECT_EQ(host.written, 4 * 50 * 1080) << "the four bars";
    for (int x : {25, 75, 399, 1919}) EXPECT_EQ(host.pixel(x, 540), x % 100 < 50 && x < 350 ? 0xFFFFFFFFu : 0xFF000000u);
}
