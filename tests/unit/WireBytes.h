// Crafting what a peer sends, part by part, as it lies on the wire.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace toolbox {

template <typename T>
void append(std::vector<uint8_t>& bytes, const T& part) {
    const size_t at = bytes.size();
    bytes.resize(at + sizeof part);
    std::memcpy(bytes.data() + at, &part, sizeof part);
}

}  // namespace toolbox
