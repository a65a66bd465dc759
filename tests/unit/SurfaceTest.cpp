// A surface clips every drawing to itself, and leaves a new buffer unwritten where it stays
// one colour.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "host/HeadlessHost.h"
#include "quickdraw/Box.h"
#include "quickdraw/MemoryPixels.h"
#include "quickdraw/Surface.h"

namespace {

using toolbox::kBlackPixel;
using toolbox::kWhitePixel;
using toolbox::PixelBuffer;
using toolbox::Surface;

constexpr uint32_t kRed = toolbox::pixelOf(0xFFFF, 0, 0);

struct Outside {
    const char* name;
    pixman_box32_t box;
};

void PrintTo(const Outside& c, std::ostream* os) { *os << c.name; }

class ClippedDrawing : public ::testing::TestWithParam<Outside> {
protected:
    // Buffers that end at a page which faults when touched.
    toolbox::HeadlessHost memory_{1, 1};
    Surface surface_{memory_.allocate(40, 30), kBlackPixel};
    Surface source_{memory_.allocate(40, 30), kBlackPixel};

    // Each pixel is `inside` where the box meets the surface, black elsewhere.
    void expectOnly(const pixman_box32_t& box, uint32_t inside) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(surface_.pixel(x, y), toolbox::contains(box, x, y) ? inside : kBlackPixel) << x << "," << y;
    }
};

}  // namespace

TEST_P(ClippedDrawing, AFillWritesOnlyInsideTheSurface) {
    const auto& box = GetParam().box;
    surface_.fill({0, 0, 1, 1}, kBlackPixel);  // written once, so that nothing is left lazy
    surface_.fill(box, kRed);
    expectOnly(box, kRed);
}

TEST_P(ClippedDrawing, ACopyReadsAndWritesOnlyInsideBothSurfaces) {
    const auto& box = GetParam().box;
    source_.fill({0, 0, 40, 30}, kBlackPixel);
    source_.fill({0, 0, 40, 29}, kRed);  // all red but the last row
    // From the same place in the source, and from a place shifted off its edges.
    surface_.copy(source_, box, box.x1, box.y1);
    expectOnly(toolbox::intersection(box, {0, 0, 40, 29}), kRed);
    // The source's pixels land 1000 pixels further on: off this surface.
    surface_.copy(source_, {-1000, -1000, 1000, 1000}, 35, 25);
    expectOnly(toolbox::intersection(box, {0, 0, 40, 29}), kRed);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ClippedDrawing,
    ::testing::Values(Outside{"Inside", {5, 5, 10, 10}}, Outside{"AcrossTheRight", {30, 5, 90, 10}},
                      Outside{"AcrossTheBottom", {5, 20, 10, 3000}}, Outside{"AcrossTheTopLeft", {-20, -20, 3, 3}},
                      Outside{"AllAround", {-5, -5, 1920, 1080}}, Outside{"PastTheEnd", {0, 30, 40, 60}},
                      Outside{"FarAway", {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}},
                      Outside{"FarBefore", {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}},
                      Outside{"Inverted", {20, 20, 10, 10}}),
    [](const auto& info) { return info.param.name; });

namespace {

// Records where the surface writes.
class RecordingPixels final : public PixelBuffer {
public:
    RecordingPixels(int width, int height) : pixels_(width, height) {}
    pixman_image_t* drawable() override { return drawable({0, 0, 0, 0}, Drawing::blend); }
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing) override {
        if (!toolbox::isEmpty(area)) written.push_back(area);
        return pixels_.drawable();
    }
    pixman_image_t* image() const override { return pixels_.image(); }
    std::vector<pixman_box32_t> written;

private:
    toolbox::MemoryPixels pixels_;
};

int64_t pixelsIn(const std::vector<pixman_box32_t>& boxes) {
    int64_t n = 0;
    for (const auto& b : boxes) n += int64_t(b.x2 - b.x1) * (b.y2 - b.y1);
    return n;
}

}  // namespace

// As a screen-sized port goes through start-up and its first frames: filled white when
// made, then black twice, then bars and bands. Only what is not black is ever written.
TEST(UnwrittenPixels, ABlackPortIsWrittenOnlyWhereItIsNotBlack) {
    auto buffer = std::make_unique<RecordingPixels>(1920, 1080);
    const auto& written = buffer->written;
    Surface port(std::move(buffer), kWhitePixel);
    EXPECT_EQ(port.solid(), kWhitePixel);
    port.fill({0, 0, 1920, 1080}, kBlackPixel);
    port.fill({-10, -10, 5000, 5000}, kBlackPixel);
    EXPECT_EQ(port.solid(), kBlackPixel);
    port.readable();
    EXPECT_TRUE(written.empty()) << "a black port needs no writing";

    for (int x = 0; x < 350; x += 100) port.fill({x, 0, x + 50, 1080}, kWhitePixel);
    port.readable();
    EXPECT_EQ(pixelsIn(written), 4 * 50 * 1080) << "the four bars only";
    EXPECT_FALSE(port.solid());
    EXPECT_EQ(port.pixel(75, 500), kBlackPixel);
    EXPECT_EQ(port.pixel(125, 500), kWhitePixel);
    EXPECT_EQ(port.pixel(1919, 1079), kBlackPixel);
    port.fill({0, 0, 400, 1080}, kBlackPixel);  // the next frame clears the last one's band
    port.readable();
    EXPECT_EQ(pixelsIn(written), 2 * 4 * 50 * 1080) << "the bars only: the rest is black";
    // An update after a screen change erases the whole port: black already.
    port.fill({0, 0, 1920, 1080}, kBlackPixel);
    port.readable();
    EXPECT_EQ(pixelsIn(written), 2 * 4 * 50 * 1080);
    EXPECT_EQ(port.pixel(125, 500), kBlackPixel);
}

// A colour other than black is in the memory before any host reads it, all of it: a host
// may show the whole buffer.
TEST(UnwrittenPixels, AnotherColourIsWrittenOnceBeforeAHostReadsIt) {
    auto buffer = std::make_unique<RecordingPixels>(64, 32);
    const auto& written = buffer->written;
    Surface port(std::move(buffer), kWhitePixel);
    port.fill({0, 0, 8, 32}, kRed);
    EXPECT_TRUE(written.empty()) << "a fill waits for the pixels to be read";
    const pixman_image_t* image = port.readable().image();
    EXPECT_EQ(pixelsIn(written), 64 * 32);
    const auto* bits = pixman_image_get_data(const_cast<pixman_image_t*>(image));
    EXPECT_EQ(bits[10] | 0xFF000000u, kWhitePixel);
    EXPECT_EQ(bits[3] | 0xFF000000u, kRed);
    port.readable();
    EXPECT_EQ(pixelsIn(written), 64 * 32) << "once";
}
