// What a drawing tells the buffer it draws into, which a display host that keeps two copies of
// the pixels relies on to know what the other copy lacks, and the box arithmetic it uses.
#include <gtest/gtest.h>

#include <vector>

#include "quickdraw/Box.h"
#include "quickdraw/MemoryPixels.h"
#include "quickdraw/Surface.h"
#include "text/Font.h"

namespace {

using toolbox::PixelBuffer;
using toolbox::sameBox;

// One call to drawable(area, drawing), kept so that the test can check it after the drawing is
// done.
struct Drawn {
    pixman_box32_t area;
    PixelBuffer::Drawing drawing;
};

// Stands in for a surface's buffer: it passes each request on to 64 by 64 pixels in memory, and
// notes in call order what the drawing said about itself.
class RecordingPixels final : public PixelBuffer {
public:
    RecordingPixels() : pixels_(64, 64) {}
    // A drawing that names no area fails the test here, yet still gets its pixels, so the run goes
    // on to the later checks.
    pixman_image_t* drawable() override {
        ADD_FAILURE() << "drawn into without saying where";
        return pixels_.drawable();
    }
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) override {
        drawn.push_back({area, drawing});
        return pixels_.drawable();
    }
    // Reading is not noted, so drawn holds only requests to draw.
    pixman_image_t* image() const override { return pixels_.image(); }
    std::vector<Drawn> drawn;

private:
    toolbox::MemoryPixels pixels_;
};

TEST(DrawingArea, EachDrawingNamesItsAreaAndWhetherItReplacesThePixels) {
    auto buffer = std::make_unique<RecordingPixels>();
    // Taken before the move below: the surface then owns the buffer, and this reference holds as
    // long as the surface does.
    RecordingPixels& pixels = *buffer;
    toolbox::Surface surface(std::move(buffer));
    toolbox::Surface source(8, 8, toolbox::kWhitePixel);

    surface.fill({1, 2, 10, 20}, toolbox::kBlackPixel);
    // A source box 4 wide and 3 high put at (30, 40) should be told as {30, 40, 34, 43}, in the
    // target's coordinates.
    surface.copy(source, {0, 0, 4, 3}, 30, 40);
    std::string cause;
    const auto font = toolbox::Font::open(13, cause);
    ASSERT_TRUE(font) << cause;
    font->draw(surface, 5, 6, "Hi", toolbox::kBlackPixel, toolbox::Region(5, 6, 40, 30));

    // Stops the test on a wrong count, since the lines below index all three entries.
    ASSERT_EQ(pixels.drawn.size(), 3u);
    EXPECT_TRUE(sameBox(pixels.drawn[0].area, {1, 2, 10, 20}));
    EXPECT_EQ(pixels.drawn[0].drawing, PixelBuffer::Drawing::replace);
    EXPECT_TRUE(sameBox(pixels.drawn[1].area, {30, 40, 34, 43}));
    EXPECT_EQ(pixels.drawn[1].drawing, PixelBuffer::Drawing::replace);
    EXPECT_TRUE(sameBox(pixels.drawn[2].area, {5, 6, 40, 30})) << "text may touch all of its clip";
    EXPECT_EQ(pixels.drawn[2].drawing, PixelBuffer::Drawing::blend);
}

struct OutsideCase {
    const char* name;
    pixman_box32_t from, cut;
    // False where what is left is no single box: a cut through the middle of 0 to 10 from 3 to 6
    // leaves 0 to 3 and 6 to 10. A covered box still counts as true, with an empty rest.
    bool oneBox;
    pixman_box32_t rest;
};

class Outside : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(Outside, LeavesWhatTheCutMisses) {
    const auto& c = GetParam();
    const auto rest = toolbox::outside(c.from, c.cut);
    ASSERT_EQ(rest.has_value(), c.oneBox);
    if (!rest) return;
    // Any empty box will do for a covered one, so its coordinates are not compared.
    if (toolbox::isEmpty(c.rest)) {
        EXPECT_TRUE(toolbox::isEmpty(*rest));
    } else {
        EXPECT_TRUE(sameBox(*rest, c.rest)) << rest->x1 << "," << rest->y1 << "," << rest->x2 << "," << rest->y2;
    }
}

// The frame's case first: last frame's band less this frame's, moving right and moving left.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Outside,
    ::testing::Values(OutsideCase{"BandMovingRight", {100, 0, 550, 480}, {115, 0, 565, 480}, true, {100, 0, 115, 480}},
                      OutsideCase{"BandMovingLeft", {100, 0, 550, 480}, {85, 0, 535, 480}, true, {535, 0, 550, 480}},
                      OutsideCase{"TopCut", {0, 0, 10, 10}, {0, 0, 10, 4}, true, {0, 4, 10, 10}},
                      OutsideCase{"BottomCut", {0, 0, 10, 10}, {-5, 6, 15, 20}, true, {0, 0, 10, 6}},
                      OutsideCase{"Disjoint", {0, 0, 10, 10}, {20, 0, 30, 10}, true, {0, 0, 10, 10}},
                      OutsideCase{"Covered", {2, 2, 8, 8}, {0, 0, 10, 10}, true, {0, 0, 0, 0}},
                      OutsideCase{"HoleInTheMiddle", {0, 0, 10, 10}, {3, 0, 6, 10}, false, {}},
                      OutsideCase{"Corner", {0, 0, 10, 10}, {5, 5, 15, 15}, false, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
