// After the first frame, the frame path allocates nothing: program, Toolbox and host. This
// binary counts every malloc of the process, pixman's included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Toolbox.h"
#include "state/Toolbox.h"
#include "host/HeadlessHost.h"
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
