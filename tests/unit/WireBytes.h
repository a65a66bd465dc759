// Crafting what a peer sends, part by part, as it lies on the wire.
#pragma once

#include <cstdint>
#include <vector>

namespace toolbox {

template <typename T>
void append(std::vector<uint8_t>& bytes, const T& part) {
    const auto* p = reinterpret_cast<const uint8_t*>(&part);
    bytes.insert(bytes.end(), p, p + sizeof part);
}

}  // namespace toolbox
