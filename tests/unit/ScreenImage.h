// The headless screen as a plain picture: compared between moments, or saved to look at.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/HeadlessHost.h"

struct ScreenImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    static ScreenImage of(const toolbox::HeadlessHost& host, int width, int height) {
        ScreenImage image{width, height, {}};
        image.pixels.reserve(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.pixels.push_back(host.pixel(x, y) | 0xFF000000u);
        return image;
    }

    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }

    // As a binary PPM file (convert turns it into a PNG); false if it could not be written.
    bool save(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        for (uint32_t p : pixels) out.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
        return bool(out.flush());
    }
};
