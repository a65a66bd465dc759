// How many buffers a port's pixels on an X server may have: as many as the frames a slow link
// keeps in flight, within the memory one port's buffers may take together, and never fewer
// than two (one the server reads, one to draw into).
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "host/BufferPool.h"
#include "host/x11/X11PixelCopies.h"

namespace toolbox {
namespace {

TEST(X11PixelCopies, TheBuffersAtMostKeepToTheMemoryBound) {
    constexpr size_t kBound = size_t(64) << 20;
    struct Size {
        int width, height;
        size_t most;
    };
    const std::vector<Size> sizes{
        {640, 480, BufferPool::kMaxBuffers},
        {1920, 1080, BufferPool::kMaxBuffers},
        {2560, 1600, 4},
        {3840, 2160, 2},
        // Past the bound with two: two all the same.
        {8192, 8192, 2},
        {0, 0, BufferPool::kMaxBuffers},
    };
    for (const auto& s : sizes) {
        const size_t most = X11PixelCopies::mostBuffers(s.width, s.height);
        EXPECT_EQ(most, s.most) << s.width << "x" << s.height;
        if (most > 2) {
            EXPECT_LE(most * size_t(s.width) * size_t(s.height) * 4, kBound) << s.width << "x" << s.height;
        }
    }
}

}  // namespace
}  // namespace toolbox
