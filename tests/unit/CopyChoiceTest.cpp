// The pool of copies a port draws into: which copy a frame goes into while the display holds
// the ones it was shown, how many are made, and what a copy taken up again is brought up to
// date with.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/CopyChoice.h"

namespace toolbox {
namespace {

using Boxes = std::vector<std::array<int, 4>>;

Boxes lacks(const CopyChoice& pool, size_t i) {
    Boxes out;
    for (const auto& b : pool.lacks(i)) out.push_back({b.x1, b.y1, b.x2, b.y2});
    return out;
}

constexpr int kNever = 1000;

struct Display {
    const char* name;
    // The frames after its present during which the display holds a copy.
    int heldFor;
    size_t most;
    size_t copiesMade;
    // Frames that found every copy held, of twenty.
    int framesHeldUp;
};

class Releasing : public ::testing::TestWithParam<Display> {};

TEST_P(Releasing, CopiesMadeAndFramesHeldUp) {
    const Display& d = GetParam();
    CopyChoice pool(d.most, 100, 100);
    // The frame each copy was last presented in, while the display holds it.
    std::vector<int> presentedIn(CopyChoice::kMostCopies, -1);
    int heldUp = 0;
    for (int frame = 0; frame < 20; ++frame) {
        const auto held = [&](size_t i) {
            return presentedIn[i] >= 0 && frame - presentedIn[i] <= d.heldFor;
        };
        const auto chosen = pool.choose(held);
        if (!chosen) {
            ++heldUp;
            continue;
        }
        pool.makeCurrent(*chosen);
        pool.drawn({frame, 0, frame + 1, 10});
        presentedIn[*chosen] = frame;
    }
    EXPECT_EQ(pool.count(), d.copiesMade);
    EXPECT_EQ(heldUp, d.framesHeldUp);
}

INSTANTIATE_TEST_SUITE_P(
    CopyChoice, Releasing,
    ::testing::Values(Display{"AtOnce", 0, 4, 1, 0}, Display{"ForTheNextFrame", 1, 4, 2, 0},
                      Display{"ForThreeFrames", 3, 4, 4, 0},
                      // Four copies in flight and two frames held up, every six frames.
                      Display{"ForFiveFrames", 5, 4, 4, 6}, Display{"ForFiveFramesWithRoomForEight", 5, 8, 6, 0},
                      Display{"Never", kNever, 4, 4, 16}, Display{"NeverWithOneCopy", kNever, 1, 1, 19},
                      Display{"AskedForMoreThanTheMost", kNever, 100, CopyChoice::kMostCopies,
                              int(20 - CopyChoice::kMostCopies)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyChoice, ACopyTakenUpAgainLacksWhatWasDrawnSinceAndNothingElse) {
    CopyChoice pool(4, 100, 100);
    pool.drawn({0, 0, 10, 10});
    // The first copy is held: a second one, which lacks everything.
    const auto second = pool.choose([](size_t i) { return i == 0; });
    ASSERT_EQ(second, 1u);
    EXPECT_EQ(lacks(pool, 1), (Boxes{{0, 0, 100, 100}}));
    pool.makeCurrent(1);
    EXPECT_TRUE(lacks(pool, 1).empty());
    pool.drawn({20, 0, 30, 10});
    pool.drawn({40, 0, 50, 10});
    // Inside another box already lacked, and reaching past the picture.
    pool.drawn({42, 2, 48, 8});
    pool.drawn({90, 90, 200, 200});
    EXPECT_EQ(lacks(pool, 0), (Boxes{{20, 0, 30, 10}, {40, 0, 50, 10}, {90, 90, 100, 100}}));
    // Back to the first, now released.
    EXPECT_EQ(pool.choose([](size_t i) { return i == 1; }), 0u);
    pool.makeCurrent(0);
    pool.drawn({60, 0, 70, 10});
    EXPECT_EQ(lacks(pool, 1), (Boxes{{60, 0, 70, 10}}));
}

TEST(CopyChoice, DrawingAsideLastsUntilACopyIsFreeAndBringsItUpToDate) {
    CopyChoice pool(1, 100, 100);
    // Never yet current, the copy aside lacks everything.
    EXPECT_EQ(lacks(pool, CopyChoice::kAside), (Boxes{{0, 0, 100, 100}}));
    pool.drawn({0, 0, 10, 10});
    const auto allHeld = [](size_t) { return true; };
    ASSERT_EQ(pool.choose(allHeld), std::nullopt);
    pool.makeCurrent(CopyChoice::kAside);
    pool.drawn({20, 0, 30, 10});
    // Still held: the choice is never the copy aside, and drawing stays there.
    EXPECT_EQ(pool.choose(allHeld), std::nullopt);
    pool.drawn({40, 0, 50, 10});
    EXPECT_TRUE(lacks(pool, CopyChoice::kAside).empty());
    // Let go: the copy, and what was drawn aside.
    EXPECT_EQ(pool.choose([](size_t) { return false; }), 0u);
    EXPECT_EQ(lacks(pool, 0), (Boxes{{20, 0, 30, 10}, {40, 0, 50, 10}}));
    pool.makeCurrent(0);
    pool.drawn({60, 0, 70, 10});
    EXPECT_EQ(lacks(pool, CopyChoice::kAside), (Boxes{{60, 0, 70, 10}}));
}

TEST(CopyChoice, GrowsOnlyWhereTheHostLetsIt) {
    CopyChoice pool(4, 100, 100);
    const auto allHeld = [](size_t) { return true; };
    EXPECT_EQ(pool.choose(allHeld, false), std::nullopt);
    EXPECT_EQ(pool.count(), 1u);
    EXPECT_EQ(pool.choose(allHeld, true), 1u);
    EXPECT_EQ(pool.count(), 2u);
}

TEST(CopyChoice, PastItsRoomWhatACopyLacksIsTheirHull) {
    CopyChoice pool(2, 1000, 100);
    ASSERT_EQ(pool.choose([](size_t i) { return i == 0; }), 1u);
    pool.makeCurrent(1);
    for (int i = 0; i < 40; ++i) pool.drawn({i * 20, 0, i * 20 + 5, 10});
    const auto boxes = pool.lacks(0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_LE(boxes.size(), 16u);
    // Every box drawn is inside one of them.
    for (int i = 0; i < 40; ++i) {
        bool inside = false;
        for (const auto& b : boxes) inside = inside || (b.x1 <= i * 20 && b.x2 >= i * 20 + 5 && b.y1 <= 0 && b.y2 >= 10);
        EXPECT_TRUE(inside) << "box " << i;
    }
}

}  // namespace
}  // namespace toolbox
