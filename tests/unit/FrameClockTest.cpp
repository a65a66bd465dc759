#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/FrameClock.h"

using toolbox::FrameClock;
using Micros = FrameClock::Micros;

namespace {

// Xvfb's clock: refresh k at k x 16666 µs.
constexpr Micros kXvfb = 16'666;

struct Completion {
    uint64_t msc;
    Micros ust;
    bool onRefresh = true;
};

struct Case {
    std::string name;
    std::vector<Completion> completions;
    Micros slot, now;
    uint64_t want;
};

// How the display tells a frame's time: the X server's Present completion in microseconds, a
// Wayland compositor's presentation feedback in seconds and nanoseconds. Every sequence below
// is told both ways, and the clock must make the same of either.
enum class Feed { present, presentation };

uint64_t ustAsTold(Feed feed, uint64_t ust) {
    if (feed == Feed::present) return ust;
    return FrameClock::micros(ust / 1'000'000, uint32_t(ust % 1'000'000 * 1'000));
}

class FrameClockTest : public testing::TestWithParam<Feed> {
protected:
    bool shown(FrameClock& clock, uint64_t msc, uint64_t ust, bool onRefresh, Micros now) const {
        return clock.shown(msc, ustAsTold(GetParam(), ust), onRefresh, now);
    }
    // A frame shown that makes sense, told as soon as it happened.
    void tell(FrameClock& clock, uint64_t msc, Micros ust, bool onRefresh = true) const {
        EXPECT_TRUE(shown(clock, msc, uint64_t(ust), onRefresh, ust)) << "refresh " << msc << " at " << ust;
    }
    FrameClock clockOf(const std::vector<Completion>& completions) const {
        FrameClock clock;
        for (const auto& c : completions) tell(clock, c.msc, c.ust, c.onRefresh);
        return clock;
    }
};

INSTANTIATE_TEST_SUITE_P(BothFeeds, FrameClockTest, testing::Values(Feed::present, Feed::presentation),
                         [](const testing::TestParamInfo<Feed>& feed) {
                             return feed.param == Feed::present ? "Present" : "Presentation";
                         });

// Refresh 100 at 1 s, measured from refresh 97.
const std::vector<Completion> kSixty{{97, 1'000'000 - 3 * kXvfb}, {100, 1'000'000}};

TEST_P(FrameClockTest, ChoosesTheRefreshAfterTheOneItsSlotFallsIn) {
    const std::vector<Case> cases{
        {"nothing known yet: at once", {}, 1'000'000, 1'000'000, 0},
        {"slot early in refresh 100", kSixty, 1'000'000 + 1'000, 1'000'000 + 1'500, 101},
        {"slot late in refresh 100: no time left to draw before 101", kSixty, 1'000'000 + 9'000,
         1'000'000 + 9'500, 102},
        {"slot before the last completion", kSixty, 1'000'000 - 20'000, 1'000'000 - 19'000, 100},
        {"late frame: sent when its refresh has begun", kSixty, 1'000'000 + 1'000, 1'000'000 + 20'000, 102},
        {"late frame: sent long after", kSixty, 1'000'000 + 1'000, 1'000'000 + 100'000, 107},
        {"skipped refresh: the clock follows the completion", {{97, 1'000'000 - 3 * kXvfb}, {101, 1'000'000 + kXvfb}},
         1'000'000 + kXvfb + 1'000, 1'000'000 + kXvfb + 1'500, 102},
        {"75 Hz, measured", {{10, 500'000}, {13, 540'000}}, 541'000, 541'500, 14},
        {"75 Hz, three slots on", {{10, 500'000}, {13, 540'000}}, 541'000 + 3 * 13'333, 541'500 + 3 * 13'333, 17},
        // Xvfb counts a refresh from half an interval before it: two frames copied as they
        // came, a millisecond apart, may be a refresh apart.
        {"frames copied as they came only aim the first frame",
         {{100, 1'000'000 - 1'000, false}, {101, 1'000'000, false}},
         1'002'000, 1'002'500, 101},
        {"then the first completion on a refresh sets the clock",
         {{100, 1'000'000 - 1'000, false}, {101, 1'000'000, false}, {104, 1'050'000}, {107, 1'100'000}},
         1'100'000 + 1'000, 1'100'000 + 1'500, 108},
        {"a late frame copied off the refresh leaves the clock where it was",
         {{97, 1'000'000 - 3 * kXvfb}, {100, 1'000'000}, {103, 1'000'000 + 3 * kXvfb + 9'000}},
         1'000'000 + 3 * kXvfb + 1'000, 1'000'000 + 3 * kXvfb + 1'500, 104},
    };
    for (const auto& c : cases) {
        FrameClock clock = clockOf(c.completions);
        EXPECT_EQ(clock.target(c.slot, c.now), c.want) << c.name;
    }
}

TEST_P(FrameClockTest, FramesFiftyMillisecondsApartAreThreeRefreshesApartAtAnyPhase) {
    // Whatever the phase of the 50 ms grid against the refreshes, and however late within
    // the time it has each frame is sent, consecutive frames are 3 refreshes apart.
    for (Micros phase = 0; phase < kXvfb; phase += 1'111) {
        FrameClock clock;
        Micros ust = 1'000'000;
        uint64_t msc = 60;
        tell(clock, msc, ust);
        uint64_t previous = 0;
        for (int frame = 0; frame < 200; ++frame) {
            const Micros slot = 1'000'000 + phase + frame * 50'000;
            const uint64_t target = clock.target(slot, slot + 500 + frame % 4 * 1'000);
            if (frame > 0) {
                ASSERT_EQ(target - previous, 3u) << "phase " << phase << " frame " << frame;
            }
            previous = target;
            // The server's completion, up to 2 ms late as Xvfb's timer is.
            tell(clock, target, Micros(target) * kXvfb + frame % 3 * 1'000);
        }
        EXPECT_NEAR(double(clock.interval()), double(kXvfb), 20.0) << "phase " << phase;
    }
}

TEST_P(FrameClockTest, ADisplayAt5994HzSlipsOneRefreshAtATime) {
    // 50 ms is a little less than three refreshes of 16683 µs: now and then a frame comes two
    // refreshes after the last, never one, and the others three.
    constexpr Micros kRefresh = 16'683;
    FrameClock clock;
    tell(clock, 60, 60 * kRefresh);
    uint64_t previous = 0;
    int two = 0;
    for (int frame = 0; frame < 2'000; ++frame) {
        const Micros slot = 60 * kRefresh + 3'000 + frame * Micros(50'000);
        const uint64_t target = clock.target(slot, slot + 1'000);
        if (frame > 0) {
            ASSERT_TRUE(target - previous == 3 || target - previous == 2) << "frame " << frame;
            two += target - previous == 2;
        }
        previous = target;
        tell(clock, target, Micros(target) * kRefresh);
    }
    // Frames gain 49 µs a refresh on the display's clock: one refresh in every 340 frames.
    EXPECT_NEAR(two, 2'000 / 340, 1);
}

TEST_P(FrameClockTest, NeverGoesBack) {
    FrameClock clock = clockOf(kSixty);
    EXPECT_EQ(clock.target(1'000'000 + 60'000, 1'000'000 + 61'000), 105u);
    // An exposure's frame, sent with no slot of its own, after a frame queued for later.
    EXPECT_EQ(clock.target(1'000'000 + 2'000), 105u);
}

// What a hostile or broken server may tell: each is refused, leaves the clock as it was (the
// frame still goes for the refresh the sensible completions before it give), and no sum on
// the way overflows (the sanitizers' pass checks that).
TEST_P(FrameClockTest, RefusesCompletionsThatMakeNoSense) {
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    const Micros now = 1'000'000 + 1'000;
    const std::vector<std::pair<std::string, Completion>> cases = {
        {"UST 0", {101, 0}},
        {"a time still to come", {101, 1'000'000 + 5'000'000}},
        {"UST past what a signed count holds", {101, Micros(1) << 62}},
        {"the count went back", {99, 1'000'000 + kXvfb}},
        {"the time went back", {101, 1'000'000 - 5 * kXvfb}},
        {"a billion refreshes in one", {1'000'000'100, 1'000'000 + kXvfb}},
        {"the count at its end", {kHuge, 1'000'000 + kXvfb}},
        {"a frame copied when it came, told at the count's end", {kHuge, 1'000'000 + kXvfb, false}},
    };
    for (const auto& [name, c] : cases) {
        FrameClock clock = clockOf(kSixty);
        EXPECT_FALSE(shown(clock, c.msc, uint64_t(c.ust), c.onRefresh, now)) << name;
        EXPECT_EQ(clock.target(1'000'000 + 1'000, now + 500), 101u) << name;
    }
    // UST as the wire carries it, an unsigned 64-bit count, at its end.
    FrameClock clock = clockOf(kSixty);
    EXPECT_FALSE(shown(clock, 101, kHuge, true, now));
}

// The first completion has nothing to be measured against: wild but possible values are
// taken, and every refresh chosen after them stays within range rather than wrapping around.
TEST_P(FrameClockTest, WildFirstCompletionsChooseRefreshesWithoutWrapping) {
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    const std::vector<std::pair<std::string, std::vector<Completion>>> cases = {
        {"the count near its end", {{kHuge - 2, 1'000'000}}},
        {"the count at its end, measured", {{kHuge - 3, 1'000'000 - 3 * kXvfb}, {kHuge, 1'000'000}}},
        {"the time at its start", {{5, 1}}},
        {"the time near a signed count's end", {{5, (Micros(1) << 62)}}},
    };
    for (const auto& [name, completions] : cases) {
        FrameClock clock = clockOf(completions);
        const Micros told = completions.back().ust;
        const uint64_t first = clock.target(told + 1'000, told + 1'500);
        EXPECT_GE(first, completions.back().msc) << name;
        // Slots far on, then the exposure's frame: never back, never wrapped to a small count.
        const uint64_t later = clock.target(std::numeric_limits<Micros>::max() - 10, std::numeric_limits<Micros>::max());
        EXPECT_GE(later, first) << name;
        EXPECT_GE(clock.target(std::numeric_limits<Micros>::max()), later) << name;
    }
}

// The refresh interval: measured over the frames shown, else as the display says it apart from
// any frame (a compositor's feedback whose refresh counter stays 0), else 60 Hz.
TEST_P(FrameClockTest, TakesTheIntervalMeasuredElseToldElseAssumed) {
    struct IntervalCase {
        std::string name;
        std::vector<Micros> told;
        std::vector<Completion> completions;
        Micros want;
    };
    const std::vector<IntervalCase> cases{
        {"nothing told: 60 Hz", {}, {}, FrameClock::kAssumedInterval},
        {"told 144 Hz", {6'944}, {}, 6'944},
        {"told 0: not said", {0}, {}, FrameClock::kAssumedInterval},
        {"told less than a millisecond", {999}, {}, FrameClock::kAssumedInterval},
        {"told more than a second", {1'000'001}, {}, FrameClock::kAssumedInterval},
        {"told, then told nonsense: the last sensible", {6'944, -1}, {}, 6'944},
        {"frames shown with a counter that stays", {6'944}, {{0, 1'000'000}, {0, 1'050'000}}, 6'944},
        {"measured beats told", {6'944}, kSixty, kXvfb},
    };
    for (const auto& c : cases) {
        FrameClock clock = clockOf(c.completions);
        for (const Micros interval : c.told) clock.told(interval);
        EXPECT_EQ(clock.interval(), c.want) << c.name;
    }
}

}  // namespace

// A time in seconds and nanoseconds beyond what microseconds count is the count's end, which
// the clock refuses as any time still to come.
TEST(FrameClockTime, SecondsPastWhatMicrosecondsHoldAreRefused) {
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(FrameClock::micros(kHuge, 999'999'999), kHuge);
    EXPECT_EQ(FrameClock::micros(kHuge / 1'000'000 + 1, 0), kHuge);
    EXPECT_EQ(FrameClock::micros(3, 999'999'999), 3'999'999u);
    FrameClock clock;
    EXPECT_FALSE(clock.shown(101, FrameClock::micros(kHuge, 0), true, 1'000'000));
    EXPECT_EQ(clock.target(1'000'000, 1'000'500), 0u);
}
