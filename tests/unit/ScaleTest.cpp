// The program at the output's scale: its points on device pixels, each edge rounded once, its
// alert's text rasterised at the device's resolution, and the alert centred again when the
// screen changes under it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "Fixture.h"
#include "ProgramStart.h"
#include "ScreenChanges.h"
#include "ScreenImage.h"
#include "main.h"
#include "quickdraw/Box.h"
#include "resources/ResourceManager.h"
#include "state/Managers.h"

namespace {

using namespace std::chrono_literals;
using toolbox::Scale;
using toolbox::ScreenChange;

struct Columns {
    int x1, x2;
};

// The white runs of a device row of the screen.
std::vector<Columns> whiteRuns(const toolbox::HeadlessHost& host, int width, int y) {
    std::vector<Columns> runs;
    for (int x = 0; x < width; ++x) {
        if (host.pixel(x, y) != 0xFFFFFFFFu) continue;
        if (!runs.empty() && runs.back().x2 == x)
            ++runs.back().x2;
        else
            runs.push_back({x, x + 1});
    }
    return runs;
}

bool operator==(const Columns& a, const Columns& b) { return a.x1 == b.x1 && a.x2 == b.x2; }
void PrintTo(const Columns& r, std::ostream* os) { *os << '[' << r.x1 << ", " << r.x2 << ')'; }

struct Bars {
    const char* name;
    double scale;
    std::vector<Columns> first;  // the first frame's bars, device columns
};

void PrintTo(const Bars& c, std::ostream* os) { *os << c.name; }

class ScaledBarsTest : public ToolboxTest, public ::testing::WithParamInterface<Bars> {};

// The device pixel nearest to a point edge, a half rounded up, worked out apart from the
// Toolbox's own conversion so that a fault there cannot hide in the expectations.
int nearestPixel(int points, double scale) { return static_cast<int>(std::floor(points * scale + 0.5)); }

}  // namespace

// Frame by frame, every bar's edge is its point edge times the scale, rounded, on every row,
// and what is presented is the columns that changed, so converted.
TEST_P(ScaledBarsTest, EveryEdgeOnItsNearestDevicePixel) {
    const Bars& c = GetParam();
    const Scale scale(c.scale);
    const int width = 640, height = 480;
    const int deviceWidth = nearestPixel(width, c.scale), deviceHeight = nearestPixel(height, c.scale);
    startToolbox(width, height, scale);
    startProgram();
    host().clearPresents();
    for (int frame = 0, i = 0; frame < 8; ++frame, i += 15) {
        SCOPED_TRACE(frame);
        MyTimerProc(nullptr, gWindow);
        std::vector<Columns> expected;
        for (int k = 0; k < 4; ++k)
            expected.push_back({nearestPixel(i + 100 * k, c.scale), nearestPixel(i + 100 * k + 50, c.scale)});
        if (frame == 0) {
            EXPECT_EQ(expected, c.first);
        }
        EXPECT_EQ(whiteRuns(host(), deviceWidth, 0), expected);
        EXPECT_EQ(whiteRuns(host(), deviceWidth, deviceHeight - 1), expected);
        // What is presented is what changed: the bars on the black screen, then the strip
        // each bar leaves and the strip it takes, in whole device columns at full height.
        std::vector<Columns> changed;
        for (int k = 0; k < 4; ++k) {
            const int bar = i + 100 * k;
            if (frame == 0) {
                changed.push_back({nearestPixel(bar, c.scale), nearestPixel(bar + 50, c.scale)});
            } else {
                changed.push_back({nearestPixel(bar - 15, c.scale), nearestPixel(bar, c.scale)});
                changed.push_back({nearestPixel(bar + 35, c.scale), nearestPixel(bar + 50, c.scale)});
            }
        }
        ASSERT_EQ(host().presents().size(), size_t(frame + 1));
        std::vector<Columns> presented;
        for (const auto& b : host().presents().back().boxes) {
            EXPECT_EQ(b.y1, 0);
            EXPECT_EQ(b.y2, deviceHeight);
            presented.push_back({b.x1, b.x2});
        }
        std::sort(presented.begin(), presented.end(), [](const Columns& a, const Columns& b) { return a.x1 < b.x1; });
        EXPECT_EQ(presented, changed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledBarsTest,
    ::testing::Values(Bars{"One", 1, {{0, 50}, {100, 150}, {200, 250}, {300, 350}}},
                      Bars{"Two", 2, {{0, 100}, {200, 300}, {400, 500}, {600, 700}}},
                      Bars{"OneAndAHalf", 1.5, {{0, 75}, {150, 225}, {300, 375}, {450, 525}}}),
    caseName);

namespace {

struct Change {
    const char* name;
    int width, height;
    double scale;
    ScreenChange to;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// What a timer sees while the alert is up.
struct AlertSeen {
    toolbox::HeadlessHost* host;
    std::optional<Rect> content;
    std::optional<ScreenImage> screen;
    std::optional<ScreenImage> program;  // the program's port, device pixel for device pixel
};

void lookAtTheAlert(EventLoopTimerRef, void* inUserData) {
    auto* seen = static_cast<AlertSeen*>(inUserData);
    if (FrontWindow() == gWindow) return;
    seen->content = ToolboxTestView::content(FrontWindow());
    const pixman_box32_t device = seen->host->deviceBounds();
    const int width = device.x2, height = device.y2;
    seen->screen = ScreenImage::of(*seen->host, width, height);
    const auto& port = ToolboxTestView::portPixels(gWindow);
    ScreenImage program{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) program.pixels.push_back(port.pixel(x, y));
    seen->program = program;
}

class AlertOnAChangingScreenTest : public ToolboxTest, public ::testing::WithParamInterface<Change> {};

pixman_box32_t structureOf(const Rect& content) {
    return {content.left - 4, content.top - 4, content.right + 4, content.bottom + 4};
}

pixman_box32_t nearestPixels(const pixman_box32_t& b, double factor) {
    return {nearestPixel(b.x1, factor), nearestPixel(b.y1, factor), nearestPixel(b.x2, factor), nearestPixel(b.y2, factor)};
}

}  // namespace

// The screen changes under the About alert: it is centred on the new screen at once, drawn at
// the new scale (its frame black, its inside white), while the bars go on behind it, and where
// it was shows the program's window again.
TEST_P(AlertOnAChangingScreenTest, IsCentredAgainAndWhereItWasIsRepainted) {
    const Change& c = GetParam();
    startToolbox(c.width, c.height, Scale(c.scale));
    startProgram();
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 1, nullptr);
    AlertSeen before{&host(), {}, {}, {}}, after{&host(), {}, {}, {}};
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0, lookAtTheAlert, &before, nullptr);
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.4, 0, lookAtTheAlert, &after, nullptr);
    host().inject(screen_changes::key('i', true));
    host().injectAt(host().now() + 200ms, c.to);
    host().injectAt(host().now() + 600ms, screen_changes::key(0x0D, false));
    const size_t presents = host().presentCount();
    while (!host().inputExhausted())
        if (WaitNextEvent(everyEvent, &e, 2, nullptr)) DoEvent(&e);

    ASSERT_TRUE(before.content && after.content) << "the alert was up";
    const Rect& was = *before.content;
    const Rect& is = *after.content;
    const int width = is.right - is.left, height = is.bottom - is.top;
    EXPECT_EQ(width, was.right - was.left);
    EXPECT_EQ(is.left, (c.to.width - width) / 2);
    EXPECT_EQ(is.top, (c.to.height - height) / 2);

    const double factor = c.to.scale.factor();
    const ScreenImage& shown = *after.screen;
    const int left = nearestPixel(is.left, factor), top = nearestPixel(is.top, factor);
    EXPECT_EQ(shown.at(left - 1, top + 10), kBlack) << "the frame";
    EXPECT_EQ(shown.at(left + 2, top + 2), kWhite) << "the content";
    // Each edge of the content on its nearest device pixel: white just inside, the frame's
    // black just outside.
    const int right = nearestPixel(is.right, factor), bottom = nearestPixel(is.bottom, factor);
    const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
    EXPECT_EQ(shown.at(left, middleY), kWhite) << "left edge at " << left;
    EXPECT_EQ(shown.at(left - 1, middleY), kBlack) << "left edge at " << left;
    EXPECT_EQ(shown.at(right - 1, middleY), kWhite) << "right edge at " << right;
    EXPECT_EQ(shown.at(right, middleY), kBlack) << "right edge at " << right;
    EXPECT_EQ(shown.at(middleX, top), kWhite) << "top edge at " << top;
    EXPECT_EQ(shown.at(middleX, top - 1), kBlack) << "top edge at " << top;
    EXPECT_EQ(shown.at(middleX, bottom - 1), kWhite) << "bottom edge at " << bottom;
    EXPECT_EQ(shown.at(middleX, bottom), kBlack) << "bottom edge at " << bottom;
    EXPECT_GT(host().presentCount() - presents, 10u) << "frames went on";

    // Where the alert was and is no more shows the program's window, as its port holds it.
    const pixman_box32_t old = nearestPixels(structureOf(was), factor), now = nearestPixels(structureOf(is), factor);
    long differ = 0, looked = 0;
    for (int y = std::max(old.y1, 0); y < std::min(old.y2, shown.height); ++y)
        for (int x = std::max(old.x1, 0); x < std::min(old.x2, shown.width); ++x) {
            if (toolbox::contains(now, x, y)) continue;
            ++looked;
            differ += shown.at(x, y) != after.program->at(x, y);
        }
    EXPECT_GT(looked, 0);
    EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AlertOnAChangingScreenTest,
    ::testing::Values(Change{"Larger", 640, 480, 1, {1024, 768, Scale(1)}},
                      Change{"Smaller", 1024, 768, 1, {640, 480, Scale(1)}},
                      Change{"ToScale2", 1024, 768, 1, {512, 384, Scale(2)}},
                      Change{"From2To1AndAHalf", 800, 600, 2, {900, 700, Scale(1.5)}},
                      // The alert at 271,291 points: its edges fall on half device pixels.
                      Change{"To1AndAHalfOnHalfPixels", 800, 600, 1, {902, 702, Scale(1.5)}}),
    caseName);

namespace {

// The About alert's text item as the screen shows it, device pixel for device pixel.
struct TextSeen {
    toolbox::HeadlessHost* host;
    std::optional<ScreenImage> image;
};

void snapTheText(EventLoopTimerRef, void* inUserData) {
    auto* seen = static_cast<TextSeen*>(inUserData);
    const Rect& content = ToolboxTestView::content(FrontWindow());
    const Rect& item = toolbox::resourceManager().alert(200)->items.back().bounds;
    const Scale scale = seen->host->scale();
    const int x1 = scale.toDevice(content.left + item.left), y1 = scale.toDevice(content.top + item.top);
    const int x2 = scale.toDevice(content.left + item.right), y2 = scale.toDevice(content.top + item.bottom);
    ScreenImage image{x2 - x1, y2 - y1, {}};
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) image.pixels.push_back(seen->host->pixel(x, y) | 0xFF000000u);
    seen->image = image;
}

class AlertTextTest : public ToolboxTest {
protected:
    // The About alert's text at `scale`, on a 640 by 480 screen with the bars behind.
    ScreenImage textAt(Scale scale) {
        startToolbox(640, 480, scale);
        startProgram();
        TextSeen seen{&host(), {}};
        InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0, snapTheText, &seen, nullptr);
        host().inject(screen_changes::key('i', true));
        host().injectAt(host().now() + 200ms, screen_changes::key(0x0D, false));
        EventRecord e;
        while (!host().inputExhausted())
            if (WaitNextEvent(everyEvent, &e, 2, nullptr)) DoEvent(&e);
        EXPECT_TRUE(seen.image) << "the alert was up";
        return seen.image ? *seen.image : ScreenImage{};
    }
};

int inkedRows(const ScreenImage& text) {
    int rows = 0;
    for (int y = 0; y < text.height; ++y) {
        bool inked = false;
        for (int x = 0; x < text.width; ++x) inked |= text.at(x, y) != 0xFFFFFFFFu;
        rows += inked;
    }
    return rows;
}

}  // namespace

// At scale 2 the text is rendered at 26 pixels, not drawn at 13 and doubled: its lines are
// twice as tall, its glyphs' edges have many levels of grey, and the device pixels of many a
// 2 by 2 square differ, which no doubled picture has.
TEST_F(AlertTextTest, AtScale2ItIsRasterisedAtTheDevicesResolution) {
    const ScreenImage one = textAt(Scale(1));
    const ScreenImage two = textAt(Scale(2));
    ASSERT_EQ(two.width, 2 * one.width);
    ASSERT_GT(inkedRows(one), 10);
    EXPECT_NEAR(inkedRows(two), 2 * inkedRows(one), 4);

    std::set<uint32_t> greys;
    for (uint32_t p : two.pixels)
        if (p != 0xFFFFFFFFu && p != 0xFF000000u) greys.insert(p);
    EXPECT_GT(greys.size(), 2u) << "anti-aliased edges";

    int uneven = 0;
    for (int y = 0; y + 1 < two.height; y += 2)
        for (int x = 0; x + 1 < two.width; x += 2) {
            const uint32_t p = two.at(x, y);
            uneven += two.at(x + 1, y) != p || two.at(x, y + 1) != p || two.at(x + 1, y + 1) != p;
        }
    EXPECT_GT(uneven, 50) << "not one picture's pixels doubled";
}
