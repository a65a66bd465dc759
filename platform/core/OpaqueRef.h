// The references the program holds (WindowRef, GrafPtr, RgnHandle, EventLoopTimerRef) are
// numbers dressed as pointers, not addresses: a number is never given out twice, so a
// reference kept past its object's end names nothing, instead of freed memory or a newer
// object in its place.
#pragma once

#include <bit>
#include <cstdint>

namespace toolbox {

template <typename Ref>
struct OpaqueRef {
    static Ref of(uint32_t id) { return std::bit_cast<Ref>(static_cast<uintptr_t>(id)); }
    static uint32_t idOf(Ref ref) { return static_cast<uint32_t>(std::bit_cast<uintptr_t>(ref)); }
};

}  // namespace toolbox
