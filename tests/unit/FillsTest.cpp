// Fills wait until the pixels are read, then write each changed pixel once; a flush tells the
// host which of its changes are boxes of one colour and which are other pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ProgramStart.h"
#include "ScreenChanges.h"
#include "Toolbox.h"
#include "ToolboxTestView.h"
#include "host/HeadlessHost.h"
#include "main.h"
#include "quickdraw/Box.h"
#include "quickdraw/Surface.h"
#include "state/Toolbox.h"
#include "text/Font.h"

namespace {

using namespace std::chrono_literals;
using toolbox::FilledBox;
using toolbox::HeadlessHost;
using toolbox::kBlackPixel;
using toolbox::kWhitePixel;
using toolbox::Scale;
using toolbox::Surface;

constexpr uint32_t kRed = toolbox::pixelOf(0xFFFF, 0, 0);

int64_t areaOf(const pixman_box32_t& b) { return toolbox::isEmpty(b) ? 0 : int64_t(b.x2 - b.x1) * (b.y2 - b.y1); }

std::vector<uint32_t> everyPixel(const Surface& s) {
    std::vector<uint32_t> all;
    all.reserve(size_t(s.width()) * s.height());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) all.push_back(s.pixel(x, y));
    return all;
}

// The bars' frame at 1920x1080 points: the 8 strips of 15 points it changes, in device pixels.
// The frame measured moves the bars from 45 to 60 (the start-up's frame and three more before
// it), so each bar's strips are [45 + 100k, 60 + 100k) and [95 + 100k, 110 + 100k). At 1.5
// those edges fall at 67.5 → 68, 90, 142.5 → 143 and 165 (plus 150k): 22 + 22 device columns
// a bar, of 1620 rows.
struct ScaledFrame {
    const char* name;
    double scale;
    int64_t changed;
};

void PrintTo(const ScaledFrame& c, std::ostream* os) { *os << c.name; }

class BarsFrameWrites : public ::testing::TestWithParam<ScaledFrame> {};

TEST_P(BarsFrameWrites, OnlyThePixelsItChangesOnceEach) {
    const ScaledFrame& c = GetParam();
    auto made = std::make_unique<HeadlessHost>(1920, 1080, Scale(c.scale));
    HeadlessHost& host = *made;
    toolbox::Toolbox::start(std::move(made));
    startProgram();
    for (int k = 0; k < 4; ++k) MyTimerProc(nullptr, gWindow);
    const Surface& port = ToolboxTestView::portPixels(gWindow);
    const auto before = everyPixel(port);
    host.clearPresents();
    const int64_t writtenBefore = host.pixelsWritten();

    MyTimerProc(nullptr, gWindow);

    EXPECT_EQ(host.pixelsWritten() - writtenBefore, c.changed);
    const auto after = everyPixel(port);
    int64_t changed = 0;
    for (size_t k = 0; k < before.size(); ++k) changed += before[k] != after[k];
    EXPECT_EQ(changed, c.changed) << "the frame's geometry";

    // The flush hands the strips over as fills of their colours, and no pixels.
    ASSERT_EQ(host.presents().size(), 1u);
    const auto& present = host.presents().back();
    EXPECT_TRUE(present.pixels.empty());
    ASSERT_EQ(present.fills.size(), 8u);
    int64_t filled = 0, white = 0;
    for (const FilledBox& f : present.fills) {
        filled += areaOf(f.box);
        white += f.pixel == kWhitePixel;
        for (int y = f.box.y1; y < f.box.y2; ++y)
            for (int x = f.box.x1; x < f.box.x2; ++x) ASSERT_EQ(host.pixel(x, y), f.pixel) << x << "," << y;
    }
    EXPECT_EQ(filled, c.changed);
    EXPECT_EQ(white, 4);
}

INSTANTIATE_TEST_SUITE_P(Scales, BarsFrameWrites,
                         ::testing::Values(ScaledFrame{"At1", 1, 8 * 15 * 1080},
                                           ScaledFrame{"At1_5", 1.5, 4 * (22 + 22) * 1620},
                                           ScaledFrame{"At2", 2, 8 * 30 * 2160}),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes where the alert lies while it shows: it is gone once its modal loop runs out of input.
class AlertWatchingHost final : public HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void present(toolbox::PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override {
        if (!alert && FrontWindow() != gWindow && &source == &ToolboxTestView::portPixels(FrontWindow()).buffer()) {
            alert = &source;
            under = toolbox::boxOf(ToolboxTestView::content(FrontWindow()));
        }
        HeadlessHost::present(source, x, y, boxes);
    }
    // Each fill is its colour on the screen once presented.
    void presentSorted(toolbox::PixelBuffer& source, int x, int y, const SortedChanges& changes) override {
        HeadlessHost::presentSorted(source, x, y, changes);
        for (const FilledBox& f : changes.fills)
            for (int py = f.box.y1; py < f.box.y2; ++py)
                for (int px = f.box.x1; px < f.box.x2; ++px) wrongFills += pixel(px, py) != f.pixel;
    }
    const toolbox::PixelBuffer* alert = nullptr;
    int64_t wrongFills = 0;
    pixman_box32_t under{0, 0, 0, 0};
};

// With the About alert open over the band, the frames go on changing their strips around it:
// every flush of the window's port is fills only, and none of them under the alert.
TEST(SortedChanges, FramesUnderTheAlertAreFillsAroundIt) {
    auto made = std::make_unique<AlertWatchingHost>(640, 480);
    AlertWatchingHost& host = *made;
    toolbox::Toolbox::start(std::move(made));
    startProgram();
    MyTimerProc(nullptr, gWindow);
    host.inject(screen_changes::key('i', true));
    host.injectAt(host.now() + 300ms, toolbox::MouseInput{toolbox::MouseInput::Phase::move, 0, 0, {}});
    host.clearPresents();
    EventRecord e;
    // The alert's modal loop runs inside, until the input ends.
    while (!host.inputExhausted())
        if (WaitNextEvent(everyEvent, &e, 2, nullptr)) DoEvent(&e);
    ASSERT_TRUE(host.alert) << "the alert showed";
    const pixman_box32_t under = host.under;
    const toolbox::PixelBuffer* port = &ToolboxTestView::portPixels(gWindow).buffer();
    size_t sorted = 0;
    bool shown = false;
    for (const auto& p : host.presents()) {
        // From when the alert first shows.
        shown |= p.source == host.alert;
        if (!shown || p.source != port || (p.fills.empty() && p.pixels.empty())) continue;
        ++sorted;
        EXPECT_TRUE(p.pixels.empty());
        for (const FilledBox& f : p.fills) EXPECT_TRUE(toolbox::isEmpty(toolbox::intersection(f.box, under)));
    }
    EXPECT_EQ(host.wrongFills, 0) << "pixels of a fill that are not its colour";
    EXPECT_GT(sorted, 2u) << "frames flushed under the alert";
}

// What sort() tells of a surface holds: each fill's box is all its colour, and what is in no
// fill is in a pixel box. Returns the areas of both.
std::pair<int64_t, int64_t> checkSorted(Surface& s, const pixman_box32_t& area) {
    std::vector<FilledBox> fills;
    std::vector<pixman_box32_t> pixels;
    const pixman_box32_t boxes[] = {area};
    s.sort(boxes, 0, 0, fills, pixels);
    int64_t filled = 0, other = 0;
    for (const auto& f : fills) filled += areaOf(f.box);
    for (const auto& p : pixels) other += areaOf(p);
    for (int y = area.y1; y < area.y2; ++y)
        for (int x = area.x1; x < area.x2; ++x) {
            const FilledBox* in = nullptr;
            for (const auto& f : fills)
                if (toolbox::contains(f.box, x, y)) in = &f;
            if (in) {
                EXPECT_EQ(s.pixel(x, y), in->pixel) << x << "," << y;
                continue;
            }
            bool inPixels = false;
            for (const auto& p : pixels) inPixels |= toolbox::contains(p, x, y);
            EXPECT_TRUE(inPixels) << x << "," << y << " is in no box";
        }
    return {filled, other};
}

TEST(SortedChanges, TextGoesAsPixelsAndTheFillsAroundItAsFills) {
    Surface s(64, 32, kBlackPixel);
    s.fill({0, 0, 40, 32}, kWhitePixel);
    std::string cause;
    const auto font = toolbox::Font::open(13, cause);
    ASSERT_TRUE(font) << cause;
    font->draw(s, 5, 20, "Hi", kBlackPixel, toolbox::Region(0, 0, 40, 32));
    const auto [filled, other] = checkSorted(s, {0, 0, 64, 32});
    EXPECT_GT(other, 0) << "the text's area";
    EXPECT_GE(filled, 24 * 32) << "the black right of the white box at least";
    EXPECT_EQ(filled + other, 64 * 32);
}

TEST(SortedChanges, ACopyGoesAsPixels) {
    Surface source(16, 16, kWhitePixel);
    source.fill({0, 0, 8, 16}, kRed);
    Surface s(64, 32, kBlackPixel);
    s.copy(source, {0, 0, 16, 16}, 10, 10);
    const auto [filled, other] = checkSorted(s, {0, 0, 64, 32});
    EXPECT_EQ(other, 16 * 16);
    EXPECT_EQ(filled, 64 * 32 - 16 * 16);
}

// Whatever reads the pixels finds the fills that wait.
TEST(WaitingFills, ACopyFromThemTakesTheirColour) {
    Surface source(16, 16, kWhitePixel);
    source.readable();
    source.fill({0, 0, 8, 16}, kRed);
    source.fill({4, 0, 6, 16}, kBlackPixel);
    Surface s(32, 32, kBlackPixel);
    s.copy(source, {0, 0, 16, 16}, 0, 0);
    s.readable();
    EXPECT_EQ(s.pixel(2, 5), kRed);
    EXPECT_EQ(s.pixel(5, 5), kBlackPixel);
    EXPECT_EQ(s.pixel(12, 5), kWhitePixel);
    const auto* bits = pixman_image_get_data(s.readable().image());
    const int stride = pixman_image_get_stride(s.readable().image()) / 4;
    EXPECT_EQ(bits[5 * stride + 2] | 0xFF000000u, kRed) << "in memory";
    EXPECT_EQ(bits[5 * stride + 5] | 0xFF000000u, kBlackPixel);
}

TEST(WaitingFills, TextBlendsOverThemAndStays) {
    Surface s(64, 32, kBlackPixel);
    s.readable();
    s.fill({0, 0, 40, 32}, kWhitePixel);
    EXPECT_EQ(s.pixel(1, 1), kWhitePixel) << "seen before it is written";
    std::string cause;
    const auto font = toolbox::Font::open(13, cause);
    ASSERT_TRUE(font) << cause;
    font->draw(s, 5, 20, "Hi", kBlackPixel, toolbox::Region(0, 0, 40, 32));
    s.readable();
    int ink = 0, paper = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) (s.pixel(x, y) == kWhitePixel ? paper : ink) += 1;
    EXPECT_GT(ink, 10) << "the text stays over the fill";
    EXPECT_GT(paper, 40 * 32 / 2) << "the fill is under the text";
    EXPECT_EQ(s.pixel(1, 1), kWhitePixel);
}

}  // namespace
