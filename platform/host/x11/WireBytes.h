// What an X server sent, read by the lengths inside it only where they stay within what came.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace toolbox {

// The T at `at`, if all of it lies within `bytes`.
template <typename T>
std::optional<T> readAt(std::span<const uint8_t> bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// All of a reply as xcb holds it: its 32 bytes, then `length` words more.
template <typename Reply>
std::span<const uint8_t> replyBytes(const Reply& reply) {
    return {reinterpret_cast<const uint8_t*>(&reply), 32 + size_t(reply.length) * 4};
}

}  // namespace toolbox
