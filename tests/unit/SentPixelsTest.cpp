// What a frame puts where the X server cannot read the ports' memory: only the pixels that
// differ from what the window was last sent, and never too few to make the server's copy the
// port's.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "quickdraw/PixmanImage.h"
#include "host/x11/X11Puts.h"
#include "quickdraw/Surface.h"

using toolbox::SentPixels;

namespace {

constexpr int kWidth = 40, kHeight = 4;
// The bits a depth-24 window shows.
constexpr uint32_t kShown = 0x00FFFFFF;
// Boxes are half open: x2 and y2 are one past the last pixel.
constexpr pixman_box32_t kWindow{0, 0, kWidth, kHeight};

// In a list a later fill covers an earlier one, which is how a bar moves: black over the old
// place, then white at the new.
struct Fill {
    pixman_box32_t box;
    uint32_t pixel;
};

toolbox::PixmanImage freshImage() {
    // pixman's own memory is zeroed: a port's fresh, unwritten black.
    return toolbox::PixmanImage(pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, kWidth * 4));
}

// pixman_fill counts the stride in 32-bit words, so it is kWidth here but kWidth * 4 bytes at
// creation. It writes to raw memory without clipping, so each box must lie within the image.
void paint(pixman_image_t* image, const std::vector<Fill>& fills) {
    for (const auto& f : fills)
        pixman_fill(pixman_image_get_data(image), kWidth, 32, f.box.x1, f.box.y1, f.box.x2 - f.box.x1,
                    f.box.y2 - f.box.y1, f.pixel);
}

// Gathers, in call order, the boxes SentPixels asks to put, and copies no pixels: a test that
// keeps a server image must copy them itself. `all` takes the returned flag and may be null.
std::vector<pixman_box32_t> send(SentPixels& sent, pixman_image_t* image, const pixman_box32_t& box, bool* all = nullptr) {
    std::vector<pixman_box32_t> puts;
    const bool whole = sent.send(image, 0, 0, box, [&](const pixman_box32_t& b) { puts.push_back(b); });
    if (all) *all = whole;
    return puts;
}

std::string show(const std::vector<pixman_box32_t>& boxes) {
    std::string s;
    for (const auto& b : boxes)
        s += "{" + std::to_string(b.x1) + "," + std::to_string(b.y1) + "," + std::to_string(b.x2) + "," +
             std::to_string(b.y2) + "} ";
    return s;
}

struct Case {
    std::string name;
    std::optional<uint32_t> showing;  // what the window shows at first; none: not known
    // Empty means no first send at all, so the next send has `showing` alone to compare with.
    std::vector<Fill> before;         // drawn and sent, the whole window, first
    std::optional<pixman_box32_t> forgotten;
    std::vector<Fill> now;            // then drawn, and `box` sent
    pixman_box32_t box;
    std::vector<pixman_box32_t> want;
    bool wantAll = false;
};

constexpr uint32_t kBlack = toolbox::kBlackPixel, kWhite = toolbox::kWhitePixel;
constexpr pixman_box32_t kBar{5, 0, 20, kHeight};

}  // namespace

TEST(SentPixels, PutsOnlyWhatDiffersFromWhatWasSent) {
    // At four bytes a pixel, the gap from 6 to 10 is 16 bytes and is sent along, giving one box
    // from 5 to 11, while the gap from 6 to 12 is 24 bytes and splits the row in two. The bar
    // moved from 5..20 to 8..23 stays white in 8..20, which leaves 5..8 and 20..23 to put.
    const std::vector<Case> cases{
        {"a fresh window showing black: only the bar, not the port's unwritten black", kBlack, {}, {},
         {{kBar, kWhite}}, kWindow, {kBar}},
        {"nothing changed: nothing put", kBlack, {{kBar, kWhite}}, {}, {}, kWindow, {}},
        {"black painted over unwritten black: nothing put", kBlack, {}, {}, {{kWindow, kBlack}}, kWindow, {}},
        {"the bar moved 3 to the right: its two edges", kBlack, {{kBar, kWhite}}, {},
         {{kBar, kBlack}, {{8, 0, 23, kHeight}, kWhite}}, kWindow, {{5, 0, 8, kHeight}, {20, 0, 23, kHeight}}},
        {"a gap fewer than a request's bytes is sent along", kBlack, {}, {},
         {{{5, 0, 6, kHeight}, kWhite}, {{10, 0, 11, kHeight}, kWhite}}, kWindow, {{5, 0, 11, kHeight}}},
        {"a gap of a request's bytes or more splits", kBlack, {}, {},
         {{{5, 0, 6, kHeight}, kWhite}, {{12, 0, 13, kHeight}, kWhite}}, kWindow,
         {{5, 0, 6, kHeight}, {12, 0, 13, kHeight}}},
        {"rows that change in other columns go apart", kBlack, {}, {},
         {{{2, 0, 4, 2}, kWhite}, {{30, 2, 33, 4}, kWhite}}, kWindow, {{2, 0, 4, 2}, {30, 2, 33, 4}}},
        {"only the box asked for is looked at", kBlack, {}, {}, {{kBar, kWhite}, {{30, 0, 35, kHeight}, kWhite}},
         {25, 0, 40, kHeight}, {{30, 0, 35, kHeight}}},
        {"what the server forgot goes whole, unchanged or not", kBlack, {{kBar, kWhite}}, pixman_box32_t{0, 1, 40, 2},
         {}, kWindow, {{0, 1, 40, 2}}},
        {"a window not known goes whole, once", std::nullopt, {}, {}, {{kBar, kWhite}}, kWindow, {kWindow}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SentPixels sent(kWidth, kHeight, c.showing, kShown);
        auto image = freshImage();
        paint(image.get(), c.before);
        // Covers the whole window even when `box` is smaller, so every pixel is known as sent
        // before the change.
        if (!c.before.empty()) send(sent, image.get(), kWindow);
        if (c.forgotten) sent.forget(*c.forgotten);
        paint(image.get(), c.now);
        bool all = false;
        const auto puts = send(sent, image.get(), c.box, &all);
        EXPECT_EQ(show(puts), show(c.want));
        EXPECT_EQ(all, c.wantAll);
        // The send above must have recorded what it put: with nothing drawn in between, the same
        // box yields no puts.
        EXPECT_TRUE(send(sent, image.get(), c.box).empty()) << "sent again: " << show(send(sent, image.get(), c.box));
    }
}

// A server that is sent only the puts, over random frames and forgotten areas, shows the port
// in every box sent.
TEST(SentPixels, TheServersCopyIsThePortsAfterEverySend) {
    // A fixed seed and a plain modulo repeat the same frames on each run, so a failing frame can
    // be reproduced.
    std::mt19937 random(15);
    auto pick = [&](int below) { return int(random() % unsigned(below)); };
    // Never empty and never outside the image, as `paint` needs: with x = 39, pick(1) is 0 and the
    // right edge is 40.
    auto box = [&] {
        const int x = pick(kWidth), y = pick(kHeight);
        return pixman_box32_t{x, y, x + 1 + pick(kWidth - x), y + 1 + pick(kHeight - y)};
    };
    SentPixels sent(kWidth, kHeight, kBlack, kShown);
    auto port = freshImage();
    // The server: a window showing its background.
    auto server = freshImage();
    paint(server.get(), {{kWindow, kBlack}});
    const uint32_t colours[] = {kBlack, kWhite, 0xFF808080, 0x00000000};
    for (int frame = 0; frame < 2000; ++frame) {
        paint(port.get(), {{box(), colours[pick(4)]}});
        // About one frame in ten the server loses an area to its background. `sent` must be told
        // of the same area, or it would go on counting the lost pixels as shown.
        if (pick(10) == 0) {
            const auto lost = box();
            paint(server.get(), {{lost, kBlack}});
            sent.forget(lost);
        }
        // Chosen apart from what was painted or lost, so changes outside it stay unsent until a
        // later box covers them.
        const auto b = box();
        for (const auto& p : send(sent, port.get(), b))
            pixman_image_composite32(PIXMAN_OP_SRC, port.get(), nullptr, server.get(), p.x1, p.y1, 0, 0, p.x1, p.y1,
                                     p.x2 - p.x1, p.y2 - p.y1);
        // Compared within `b` alone, since the server's copy may lag elsewhere, and through
        // kShown, since the top byte is not displayed.
        const auto* shown = pixman_image_get_data(server.get());
        const auto* want = pixman_image_get_data(port.get());
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x)
                ASSERT_EQ(shown[y * kWidth + x] & kShown, want[y * kWidth + x] & kShown)
                    << "frame " << frame << " pixel " << x << "," << y;
    }
}
