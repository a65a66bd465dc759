// The headless host's screen is in points, its pixels, where presents land, in device pixels:
// at start and after a change of scale.
#include <gtest/gtest.h>

#include "host/HeadlessHost.h"

namespace {

using toolbox::HeadlessHost;
using toolbox::Scale;

constexpr uint32_t kGrey = 0xFF808080u;

// Presents a grey buffer over the whole device screen; true when the screen is that many
// device pixels and every corner shows it.
bool coversDevice(HeadlessHost& host, int deviceWidth, int deviceHeight) {
    const auto bounds = host.deviceBounds();
    if (bounds.x1 != 0 || bounds.y1 != 0 || bounds.x2 != deviceWidth || bounds.y2 != deviceHeight) return false;
    auto buffer = host.allocate(deviceWidth, deviceHeight);
    pixman_color_t grey{0x8080, 0x8080, 0x8080, 0xFFFF};
    pixman_box32_t all{0, 0, deviceWidth, deviceHeight};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, buffer->image(), &grey, 1, &all);
    host.present(*buffer, 0, 0, std::span(&all, 1));
    const int right = deviceWidth - 1, bottom = deviceHeight - 1;
    return host.pixel(0, 0) == kGrey && host.pixel(right, bottom) == kGrey && host.pixel(right, 0) == kGrey &&
           host.pixel(0, bottom) == kGrey;
}

TEST(HeadlessHostTest, TheScreenIsInPointsItsPixelsInDevicePixels) {
    struct Case {
        double scale;
        int deviceWidth, deviceHeight;  // of 101 x 51 points
    };
    for (const auto& c : {Case{1, 101, 51}, Case{2, 202, 102}, Case{1.5, 152, 77}}) {
        SCOPED_TRACE(c.scale);
        HeadlessHost host(101, 51, Scale(c.scale));
        EXPECT_EQ(host.screenWidth(), 101);
        EXPECT_EQ(host.screenHeight(), 51);
        EXPECT_EQ(host.scale(), Scale(c.scale));
        EXPECT_TRUE(coversDevice(host, c.deviceWidth, c.deviceHeight));

        // A change from scale 1 to this one, as a test asks for it, and as the Toolbox hears of it.
        HeadlessHost changed(101, 51);
        changed.resizeScreen(101, 51, Scale(c.scale));
        const auto news = changed.waitInput(std::nullopt);
        ASSERT_TRUE(news && std::holds_alternative<toolbox::ScreenChange>(*news));
        EXPECT_EQ(std::get<toolbox::ScreenChange>(*news).scale, Scale(c.scale));
        EXPECT_TRUE(coversDevice(changed, c.deviceWidth, c.deviceHeight));
    }
}

}  // namespace
