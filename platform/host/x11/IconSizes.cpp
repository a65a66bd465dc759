#include "host/x11/IconSizes.h"

#include <array>

namespace toolbox {

namespace {

constexpr std::array kSizes{16, 32, 48, 64, 128};

// The source pixel under the centre of pixel `at` of `to`, in a row or column of `from`.
int sourceOf(int at, int to, int from) { return ((2 * at + 1) * from) / (2 * to); }

}  // namespace

std::vector<uint32_t> iconSizes(int width, int height, std::span<const uint32_t> pixels) {
    std::vector<uint32_t> property;
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return property;
    for (const int size : kSizes) {
        property.push_back(uint32_t(size));
        property.push_back(uint32_t(size));
        for (int y = 0; y < size; ++y) {
            const auto row = pixels.subspan(size_t(sourceOf(y, size, height)) * size_t(width), size_t(width));
            for (int x = 0; x < size; ++x) property.push_back(row[size_t(sourceOf(x, size, width))]);
        }
    }
    return property;
}

}  // namespace toolbox
