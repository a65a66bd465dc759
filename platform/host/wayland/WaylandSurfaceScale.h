// The scale the window's surface is drawn at: the fractional one the compositor prefers for it
// (wp_fractional_scale_v1, the buffer fitted to the surface by a wp_viewport), else the whole
// one it prefers (wl_surface version 6), else the largest of the outputs the surface is on;
// and the surface state that says how the buffer's pixels map onto the surface.
#pragma once

#include <functional>
#include <optional>

#include "host/wayland/WaylandConnection.h"
#include "quickdraw/Scale.h"

namespace toolbox {

class WaylandSurfaceScale {
public:
    // Listens on `surface`; `changed` is called whenever preferred() may say something else.
    WaylandSurfaceScale(WaylandConnection& wayland, wl_surface* surface, std::function<void()> changed);
    ~WaylandSurfaceScale();
    WaylandSurfaceScale(const WaylandSurfaceScale&) = delete;
    WaylandSurfaceScale& operator=(const WaylandSurfaceScale&) = delete;

    Scale preferred() const;
    // For the next commit: the buffer attached is `scale` times the surface's width x height,
    // rounded to the nearest pixel.
    void apply(Scale scale, int width, int height);

private:
    static void enter(void* scale, wl_surface*, wl_output* output);
    static void leave(void* scale, wl_surface*, wl_output* output);
    static void preferredBufferScale(void* scale, wl_surface*, int32_t factor);
    static void preferredFraction(void* scale, wp_fractional_scale_v1*, uint32_t in120ths);
    void told() const;

    WaylandConnection& wayland_;
    wl_surface* surface_;
    std::function<void()> changed_;
    WpViewport viewport_;
    FractionalScale fractional_;
    std::optional<double> fractionTold_;
    std::optional<int> bufferScaleTold_;
    // What the surface was last set to: its whole buffer scale, or its viewport's size.
    int bufferScale_ = 1;
    int destinationWidth_ = 0, destinationHeight_ = 0;
};

}  // namespace toolbox
