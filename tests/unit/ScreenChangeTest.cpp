// Screen changes at any moment and of any size: nothing is drawn outside a surface (the
// headless host's buffers end at a page that faults, and the sanitized pass runs this under
// ASan), no box presented lies outside the screen as it is then, and nothing that was to be
// presented is lost.
#include <span>
#include <vector>

#include "Fixture.h"
#include "quickdraw/Box.h"
#include "ScreenChanges.h"

namespace {

using namespace std::chrono_literals;
using toolbox::ScreenChange;

struct Changes {
    const char* name;
    std::vector<ScreenChange> sizes;  // one after the other, before the next present
    bool alert;                       // the About alert up meanwhile
};

void PrintTo(const Changes& c, std::ostream* os) { *os << c.name; }

// The headless host, keeping every box presented outside its screen as the screen is then:
// the host itself would draw only what lies inside, so a box outside does no harm here, but
// a display server takes it as an error or reads past the buffer.
class ScreenBoundHost final : public toolbox::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void present(toolbox::PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override {
        for (const auto& b : boxes)
            if (!toolbox::covers(deviceBounds(), b)) outside.push_back(b);
        HeadlessHost::present(source, x, y, boxes);
    }
    std::vector<pixman_box32_t> outside;
};

class SeveralChanges : public ToolboxTest, public ::testing::WithParamInterface<Changes> {
protected:
    void SetUp() override { bound_ = &startToolbox<ScreenBoundHost>(640, 480); }
    // Since the last forget().
    const std::vector<pixman_box32_t>& presentedOutside() const { return bound_->outside; }
    void forget() { bound_->outside.clear(); }

private:
    ScreenBoundHost* bound_ = nullptr;
};

}  // namespace

TEST_P(SeveralChanges, BeforeTheNextPresentDrawNothingOutsideTheScreen) {
    const Changes& c = GetParam();
    startProgram();
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 1, nullptr);
    forget();  // start-up has tests of its own
    if (c.alert) host().inject(screen_changes::key('i', true));
    for (const auto& size : c.sizes) host().injectAt(host().now() + 10ms, size);
    if (c.alert) host().injectAt(host().now() + 200ms, screen_changes::key(0x0D, false));
    while (!host().inputExhausted())
        if (WaitNextEvent(everyEvent, &e, 2, nullptr)) DoEvent(&e);
    EXPECT_EQ(screen_changes::settleAndCompare(host(), 300, 200), 0);
    for (const auto& b : presentedOutside())
        ADD_FAILURE() << "presented outside the screen: " << b.x1 << "," << b.y1 << " to " << b.x2 << "," << b.y2;
}

// The grow then shrink that wrote past the end of the screen's surface first.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SeveralChanges,
    ::testing::Values(Changes{"GrowThenShrink", {{1920, 1080}, {640, 480}}, false},
                      Changes{"GrowThenShrinkUnderTheAlert", {{1920, 1080}, {640, 480}}, true},
                      Changes{"ShrinkThenGrowUnderTheAlert", {{320, 200}, {1920, 1080}}, true},
                      Changes{"BackToTheSameSize", {{1920, 1080}, {640, 480}, {640, 480}}, true},
                      Changes{"OnePixelAndTheLargest", {{1, 1}, {8192, 1}, {1, 8192}, {8192, 8192}}, true},
                      Changes{"TallThenWide", {{2000, 20}, {20, 2000}, {300, 300}}, true}),
    caseName);

TEST_F(ToolboxTest, ARandomScriptOfScreenChangesWithAFixedSeed) {
    const auto figures = screen_changes::play(host(), 20240612, 160);
    EXPECT_GT(figures.screenChanges, 60);
    EXPECT_GT(figures.alerts, 10);
    EXPECT_GT(figures.presents, 100u);
    EXPECT_EQ(screen_changes::settleAndCompare(host(), 700, 300), 0);
}

// A Rect holds 16-bit coordinates: a screen of more than 32767 points a side is said to be too
// large (not, as its wrapped bounds would have it, empty), at start-up and when it changes.
TEST_F(ToolboxTest, AScreenTooLargeForARectIsSaidToBe) {
    const std::string tooLarge = " points, too large \\(the Toolbox's coordinates are 16-bit: 32767 at most\\)\n$";
    struct Row {
        int width, height;
        const char* size;
    };
    for (const Row& row : {Row{32768, 1, "32768x1"}, Row{1, 100000, "1x100000"}, Row{65535, 65535, "65535x65535"}}) {
        SCOPED_TRACE(row.size);
        // The headless host's screen is memory: the largest is only changed to.
        if (row.width * int64_t(row.height) < 1 << 24) {
            EXPECT_EXIT(startToolbox(row.width, row.height), testing::ExitedWithCode(1),
                        std::string("^[^\n]*: cannot use the main screen: it is ") + row.size + tooLarge);
        }
        EXPECT_EXIT(
            {
                startProgram();
                host().injectAt(host().now() + 10ms, ScreenChange{row.width, row.height});
                EventRecord e;
                while (!host().inputExhausted())
                    if (WaitNextEvent(everyEvent, &e, 2, nullptr)) DoEvent(&e);
                std::exit(0);
            },
            testing::ExitedWithCode(1), std::string("^[^\n]*: the main screen changed to ") + row.size + tooLarge);
    }
    startToolbox(32767, 1);
    EXPECT_EQ(toolbox::screen().bounds().right, 32767);
}
