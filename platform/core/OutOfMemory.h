// Where an allocation the Toolbox cannot go on without ends the process, instead of an
// exception that nobody catches (std::terminate). Before start-up is done it is a start-up
// failure, reported as ExitToShell reports one ("cannot WHAT: out of memory", status 1);
// after it, a fatal failure through ErrorLine ("out of memory: cannot WHAT", status 1).
#pragma once

#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

#include "quickdraw/PixelBuffer.h"

namespace toolbox {

// `what` is what could not be done, as a verb phrase: "make the screen's composing surface".
[[noreturn]] void outOfMemory(std::string_view what);

// A buffer of `width` x `height` from `memory`, for `use` ("a window's port"), or the end.
inline std::unique_ptr<PixelBuffer> pixelsOrEnd(PixelAllocator& memory, int width, int height, const char* use) {
    try {
        return memory.allocate(width, height);
    } catch (const std::bad_alloc&) {
        // On the stack: the heap may be what ran out.
        char what[128];
        std::snprintf(what, sizeof what, "make %s of %dx%d pixels", use, width, height);
        outOfMemory(what);
    }
}

}  // namespace toolbox
