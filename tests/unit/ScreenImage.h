// The headless screen as a plain picture: compared between moments, or saved to look at.
#pragma once

#include <SDL.h>

#include <cstdint>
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

    // As a BMP file (convert turns it into a PNG); false if it could not be written.
    bool save(const std::string& path) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return false;
        const bool saved = SDL_SaveBMP(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
        return saved;
    }
};
