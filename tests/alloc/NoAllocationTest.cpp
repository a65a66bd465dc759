// After the first frame, the frame path allocates nothing: program, Toolbox and host. This
// binary counts every malloc of the process, pixman's included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Toolbox.h"
#include "host/HeadlessHost.h"
#include "host/x11/X11Puts.h"
#include "quickdraw/PixmanImage.h"
#include "quickdraw/Surface.h"
#include "state/Toolbox.h"
#include "main.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
long allocations = 0;
}

extern "C" {
void* malloc(size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    ++allocations;
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    *out = memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}

namespace {

// The program's frames on a headless screen of 1024x768 points at `scale`: how many frames were
// presented after the first, and the allocations they made.
struct Frames {
    size_t presented;
    long allocated;
};

Frames framesAt(toolbox::Scale scale) {
    auto host = std::make_unique<toolbox::HeadlessHost>(1024, 768, scale);
    host->setRecording(false);
    toolbox::HeadlessHost& headless = *host;
    toolbox::Toolbox::start(std::move(host));
    Initialize();
    HideMenuBar();
    HideCursor();
    MakeWindow();
    DrawWindow(gWindow);
    InstallTimer();

    EventRecord event;
    WaitNextEvent(everyEvent, &event, 1, nullptr);  // the first frame
    const size_t framesBefore = headless.presentCount();
    const long before = allocations;
    for (int k = 0; k < 200; ++k) WaitNextEvent(everyEvent, &event, 3, nullptr);
    return {headless.presentCount() - framesBefore, allocations - before};
}

}  // namespace

TEST(NoAllocation, AfterTheFirstFrame) {
    const Frames frames = framesAt({});
    EXPECT_GE(frames.presented, 180u) << "frames were drawn";
    EXPECT_EQ(frames.allocated, 0);
}

// The boxes handed to the host in device pixels go in a list kept from frame to frame.
TEST(NoAllocation, AfterTheFirstFrameAtScale2) {
    const Frames frames = framesAt(toolbox::Scale(2));
    EXPECT_GE(frames.presented, 180u) << "frames were drawn";
    EXPECT_EQ(frames.allocated, 0);
}

// Where the X server cannot read the ports' memory, the comparison with what it was sent
// (the pixels of the window, kept once) allocates nothing either, frame after frame.
TEST(NoAllocation, ComparingWithWhatWasSent) {
    constexpr int kWidth = 1024, kHeight = 768;
    toolbox::SentPixels sent(kWidth, kHeight, toolbox::kBlackPixel, 0x00FFFFFF);
    toolbox::PixmanImage port(pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, kWidth * 4));
    auto* bits = pixman_image_get_data(port.get());
    long puts = 0;
    // The program's frame: the last band black, four bars white, the band sent.
    auto frame = [&](int i) {
        pixman_fill(bits, kWidth, 32, std::max(i - 65, 0), 0, 450, kHeight, toolbox::kBlackPixel);
        for (int k = 0; k < 4; ++k) pixman_fill(bits, kWidth, 32, i + 100 * k, 0, 50, kHeight, toolbox::kWhitePixel);
        sent.send(port.get(), 0, 0, {std::max(i - 50, 0), 0, std::min(i + 400, kWidth), kHeight},
                  [&](const pixman_box32_t&) { ++puts; });
    };
    frame(0);
    const long before = allocations;
    for (int k = 1; k <= 40; ++k) frame(15 * k);
    EXPECT_EQ(allocations - before, 0);
    EXPECT_GE(puts, 40 * 8) << "each frame put the bars' edges";
}
