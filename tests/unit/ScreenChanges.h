// The program on the headless host, its input a random script: screen changes at any moment
// (several at the same instant, so that more than one comes between two presents), of any
// size from 1x1 to 8192x8192, exposures anywhere, the About alert opened and closed, and
// document windows here and there, some off the screen. For the unit test (a fixed seed)
// and for bench/screen_changes (many seeds, longer scripts).
#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "Toolbox.h"
#include "ToolboxTestView.h"
#include "state/Toolbox.h"
#include "host/HeadlessHost.h"
#include "ProgramStart.h"
#include "main.h"

namespace screen_changes {

using namespace std::chrono_literals;
using toolbox::HeadlessHost;
using toolbox::KeyInput;

// Mostly the sizes screens have, then the smallest and the largest there are.
inline int side(std::mt19937& rng) {
    const int kind = std::uniform_int_distribution(0, 99)(rng);
    if (kind < 10) return std::uniform_int_distribution(1, 4)(rng);
    if (kind < 80) return std::uniform_int_distribution(5, 1920)(rng);
    if (kind < 95) return std::uniform_int_distribution(1921, 4096)(rng);
    return std::uniform_int_distribution(4097, 8192)(rng);
}

inline toolbox::ScreenChange size(std::mt19937& rng) {
    if (std::uniform_int_distribution(0, 49)(rng) == 0) return {8192, 8192};
    return {side(rng), side(rng)};
}

inline KeyInput key(uint8_t c, bool command) { return KeyInput{KeyInput::Phase::down, c, {command, false, false}}; }

struct Figures {
    int screenChanges = 0, alerts = 0, exposures = 0, documents = 0;
    size_t presents = 0;
};

// Starts the program on `host` (already running the Toolbox) and plays `events` inputs of
// a script made from `seed`, until the host has no more input.
inline Figures play(HeadlessHost& host, uint32_t seed, int events) {
    std::mt19937 rng(seed);
    Figures figures;
    startProgram();

    // A few windows in front of the program's, anywhere on the screen or off it.
    for (int n = std::uniform_int_distribution(0, 2)(rng); n > 0; --n) {
        const int left = std::uniform_int_distribution(-400, 2400)(rng);
        const int top = std::uniform_int_distribution(-300, 1400)(rng);
        Rect bounds;
        SetRect(&bounds, SInt16(left), SInt16(top), SInt16(left + std::uniform_int_distribution(1, 600)(rng)),
                SInt16(top + std::uniform_int_distribution(1, 400)(rng)));
        NewCWindow(nullptr, &bounds, (ConstStr255Param) "\004Note", true, zoomDocProc, (WindowRef)-1L, true, 0);
        ++figures.documents;
    }

    auto at = host.now();
    for (int k = 0; k < events; ++k) {
        // A third of the inputs come at the same instant as the one before.
        if (std::uniform_int_distribution(0, 2)(rng) != 0) at += std::uniform_int_distribution(1, 120)(rng) * 1ms;
        const int kind = std::uniform_int_distribution(0, 99)(rng);
        if (kind < 60) {
            host.injectAt(at, size(rng));
            ++figures.screenChanges;
        } else if (kind < 75) {
            const int x = std::uniform_int_distribution(-100, 8300)(rng), y = std::uniform_int_distribution(-100, 8300)(rng);
            host.injectAt(at, toolbox::Exposure{x, y, std::uniform_int_distribution(0, 3000)(rng),
                                                std::uniform_int_distribution(0, 3000)(rng)});
            ++figures.exposures;
        } else if (kind < 88) {
            host.injectAt(at, key('i', true));  // About
            ++figures.alerts;
        } else {
            host.injectAt(at, key(std::uniform_int_distribution(0, 1)(rng) ? 0x0D : 0x1B, false));  // closes it
        }
    }
    const size_t before = host.presentCount();
    while (!host.inputExhausted()) {
        EventRecord event;
        if (WaitNextEvent(everyEvent, &event, 2, nullptr)) DoEvent(&event);
    }
    figures.presents = host.presentCount() - before;
    return figures;
}

// After the script: the documents gone, a screen of `width` x `height`, and a few frames.
// Returns how many pixels of the screen differ from the program's port: none, when nothing
// that was to be presented was lost on the way.
inline long settleAndCompare(HeadlessHost& host, int width, int height) {
    while (WindowRef front = FrontWindow()) {
        if (front == gWindow) break;
        DisposeWindow(front);
    }
    host.inject(toolbox::ScreenChange{width, height});
    EventRecord event;
    for (int k = 0; k < 10; ++k)
        if (WaitNextEvent(everyEvent, &event, 3, nullptr)) DoEvent(&event);
    const auto& port = ToolboxTestView::portPixels(gWindow);
    long differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) differ += host.pixel(x, y) != port.pixel(x, y);
    return differ;
}

}  // namespace screen_changes
