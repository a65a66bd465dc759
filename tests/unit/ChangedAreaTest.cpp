// A frame presents what changed on the screen: every pixel it presents takes another colour,
// none twice, and the screen then shows the model's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "ProgramStart.h"
#include "ScreenChanges.h"
#include "Toolbox.h"
#include "host/HeadlessHost.h"
#include "main.h"
#include "quickdraw/Box.h"
#include "ToolboxTestView.h"
#include "state/Toolbox.h"

namespace {

using namespace std::chrono_literals;
using toolbox::HeadlessHost;
using toolbox::Scale;

// Counts, for each present, the pixels it presents and those of them that kept their colour.
class ChangeCountingHost final : public HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void present(toolbox::PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override {
        // The window's port only: what else is presented (the alert) is composed afresh.
        if (watched && &source != watched) return HeadlessHost::present(source, x, y, boxes);
        int64_t area = 0, kept = 0;
        std::vector<uint32_t> before;
        for (const auto& b : boxes) {
            area += int64_t(b.x2 - b.x1) * (b.y2 - b.y1);
            for (int py = b.y1; py < b.y2; ++py)
                for (int px = b.x1; px < b.x2; ++px) before.push_back(pixel(px, py));
        }
        HeadlessHost::present(source, x, y, boxes);
        size_t k = 0;
        for (const auto& b : boxes)
            for (int py = b.y1; py < b.y2; ++py)
                for (int px = b.x1; px < b.x2; ++px) kept += pixel(px, py) == before[k++];
        presented += area;
        unchanged += kept;
        ++presents;
    }
    void reset() { presented = unchanged = 0, presents = 0; }
    int64_t presented = 0, unchanged = 0;
    int presents = 0;
    const toolbox::PixelBuffer* watched = nullptr;
};

struct Case {
    const char* name;
    int width, height;
    double scale;
    // Run after start-up and the first frame, before the frame measured.
    std::function<void(ChangeCountingHost&)> before;
    // The frame measured.
    std::function<void(ChangeCountingHost&)> frame;
    int presents;
    int64_t presented;  // device pixels
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void timerFrame(ChangeCountingHost&) { MyTimerProc(nullptr, gWindow); }

// The band the program last flushed, flushed again with nothing drawn.
void flushAgain(ChangeCountingHost&) {
    Rect bounds;
    GetPortBounds(GetWindowPort(gWindow), &bounds);
    Rect area;
    SetRect(&area, 0, 0, 450, bounds.bottom);
    RgnHandle band = NewRgn();
    RectRgn(band, &area);
    QDFlushPortBuffer(GetWindowPort(gWindow), band);
    DisposeRgn(band);
}

// A strip painted white and the band around it flushed.
void oneStrip(ChangeCountingHost&) {
    SetPortWindowPort(gWindow);
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
    Rect strip;
    SetRect(&strip, 500, 0, 515, 480);
    PaintRect(&strip);
    Rect area;
    SetRect(&area, 450, 0, 900, 480);
    RgnHandle band = NewRgn();
    RectRgn(band, &area);
    QDFlushPortBuffer(GetWindowPort(gWindow), band);
    DisposeRgn(band);
}

void frames(int n) {
    for (int k = 0; k < n; ++k) MyTimerProc(nullptr, gWindow);
}

void waitFor(ChangeCountingHost& host, std::chrono::milliseconds time) {
    const auto until = host.now() + time;
    EventRecord e;
    while (host.now() < until)
        if (WaitNextEvent(everyEvent, &e, 1, nullptr)) DoEvent(&e);
}

// The program's event loop with the About alert open over the band for 200 ms, until the
// input ends (the alert is not closed: what it uncovers then is presented whole).
void framesUnderTheAlert(ChangeCountingHost& host) {
    host.inject(screen_changes::key('i', true));
    host.injectAt(host.now() + 200ms, toolbox::MouseInput{toolbox::MouseInput::Phase::move, 0, 0, {}});
    EventRecord e;
    while (!host.inputExhausted())
        if (WaitNextEvent(everyEvent, &e, 2, nullptr)) DoEvent(&e);
}

constexpr int64_t kStrips = 8 * 15;  // columns a frame of the bars changes

class ChangedAreaTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChangedAreaTest, IsWhatAFramePresents) {
    const Case& c = GetParam();
    auto made = std::make_unique<ChangeCountingHost>(c.width, c.height, Scale(c.scale));
    ChangeCountingHost& host = *made;
    toolbox::Toolbox::start(std::move(made));
    startProgram();
    MyTimerProc(nullptr, gWindow);
    if (c.before) c.before(host);
    host.reset();
    host.watched = &ToolboxTestView::portPixels(gWindow).buffer();
    c.frame(host);
    if (c.presents < 0) {
        // Frames under the alert: each presents less than its strips, the rest hidden. (Its
        // opening presents the port whole where the alert's area was composed afresh.)
        EXPECT_GT(host.presents, 2);
        EXPECT_GT(host.presented, 0);
        EXPECT_LT(host.presented, host.presents * kStrips * c.height);
    } else {
        EXPECT_EQ(host.presents, c.presents);
        EXPECT_EQ(host.presented, c.presented);
        EXPECT_EQ(host.unchanged, 0) << "pixels presented that the screen showed already";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ChangedAreaTest,
    ::testing::Values(
        Case{"NothingChanged", 640, 480, 1, nullptr, flushAgain, 0, 0},
        Case{"OneStrip", 1024, 480, 1, nullptr, oneStrip, 1, 15 * 480},
        Case{"TheBars", 1920, 1080, 1, [](auto&) { frames(3); }, timerFrame, 1, kStrips * 1080},
        // The last bar runs off the screen's right edge: only the part on the screen changes.
        Case{"AStripAcrossTheScreensEdge", 370, 100, 1, [](auto&) { frames(1); }, timerFrame, 1,
             (kStrips - 10) * 100},
        Case{"AtScale2", 640, 480, 2, [](auto&) { frames(2); }, timerFrame, 1, 2 * kStrips * 2 * 480},
        // The screen changes: all of the new port shows, black with the bars, once; then the
        // next frame changes its strips again.
        Case{"AScreenChangeBetweenFrames", 640, 480, 1,
             [](ChangeCountingHost& host) {
                 host.resizeScreen(800, 400);
                 waitFor(host, 60ms);
             },
             timerFrame, 1, kStrips * 400},
        // The About alert lies over the middle of the band: what changed around it shows, none
        // of it under the alert.
        Case{"TheAlertOverTheBand", 640, 480, 1, nullptr, framesUnderTheAlert, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
