/*
 * Checks that ownPixels gives a buffer of the asked type back as that very object, and ends the
 * process with status 1 and one line for any other PixelBuffer.
 */
#include <gtest/gtest.h>

#include "host/Host.h"
#include "quickdraw/MemoryPixels.h"

using toolbox::MemoryPixels;
using toolbox::ownPixels;
using toolbox::PixelBuffer;

namespace {

// Another allocator's buffer, as a host would see one it did not make.
class ForeignPixels final : public PixelBuffer {
public:
    // Passes on a real MemoryPixels image, so only the type of the buffer is foreign.
    pixman_image_t* drawable() override { return pixels_.drawable(); }
    pixman_image_t* image() const override { return pixels_.image(); }

private:
    MemoryPixels pixels_{2, 2};
};

}  // namespace

TEST(OwnPixels, AHostsOwnBufferIsItself) {
    MemoryPixels own(2, 2);
    PixelBuffer& buffer = own;
    EXPECT_EQ(&ownPixels<MemoryPixels>(buffer, "test"), &own);
}

TEST(OwnPixels, AnotherAllocatorsBufferEndsTheProcessWithOneLine) {
    ForeignPixels foreign;
    EXPECT_EXIT(ownPixels<MemoryPixels>(foreign, "test"), testing::ExitedWithCode(1),
                "^[a-z_]+: the test host was asked to present pixels another allocator made\n$");
}
