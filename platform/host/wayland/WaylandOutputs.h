// The compositor's outputs, as far as the host cares: the first one's mode (the size of a
// full-screen window the compositor leaves to us), each one's scale, and which of them the
// surface is on, whose scales it is to be drawn at when the compositor prefers none.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/wayland/WaylandHandles.h"

namespace toolbox {

class WaylandOutputs {
public:
    WaylandOutputs() = default;
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    // An output the registry offers, or takes away.
    void add(wl_registry* registry, uint32_t name, uint32_t version);
    void remove(uint32_t name);
    // Lets go of them all, while the connection is still there.
    void clear() { outputs_.clear(); }
    // The surface went onto an output, or off it.
    void entered(wl_output* output);
    void left(wl_output* output);
    // Called whenever what scale() says may have changed.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // The largest scale among the outputs the surface is on; before it is on any, among all
    // of them, so that the first frame is sharp wherever it lands. 1 with no output told.
    int scale() const;
    // The first output's size on the compositor's desktop: its current mode's pixels over its
    // scale, rounded up; 0 x 0 until the compositor has told it.
    int firstWidth() const { return outputs_.empty() ? 0 : logical(outputs_.front().width, outputs_.front().scale); }
    int firstHeight() const { return outputs_.empty() ? 0 : logical(outputs_.front().height, outputs_.front().scale); }

private:
    struct Output {
        uint32_t name;
        WlOutput proxy;
        int width = 0, height = 0;
        // Told before `done`, which makes it current.
        int toldScale = 1, scale = 1;
        bool entered = false;
    };
    static int logical(int pixels, int scale) { return (pixels + scale - 1) / scale; }
    Output* find(wl_output* proxy);
    static void mode(void* outputs, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void scaleTold(void* outputs, wl_output* output, int32_t factor);
    static void done(void* outputs, wl_output* output);
    void changed() const;

    std::vector<Output> outputs_;
    std::function<void()> changed_;
};

}  // namespace toolbox
