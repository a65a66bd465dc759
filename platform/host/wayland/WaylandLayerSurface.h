// The layer-shell role of the host's one surface, instead of a toplevel: the surface is a layer
// of one output (over every window, as a screen saver's; under them, as a wallpaper's),
// anchored to all four edges so that the compositor gives it the output's whole size, over the
// panels' zones too, and never given the keyboard. No window list shows it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/StartOptions.h"
#include "host/wayland/WaylandHandles.h"

namespace toolbox {

// Where a layer surface goes: its layer, and its output (null: the compositor's choice).
struct WaylandLayerPlace {
    ShellLayer layer;
    wl_output* output;
};

class WaylandLayerSurface {
public:
    // `configured` gets each configure's serial and size (surface coordinates: the output's
    // logical size); `closed` that the compositor will not show the surface again (its output
    // went).
    WaylandLayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, WaylandLayerPlace place,
                        std::function<void(uint32_t serial, int width, int height)> configured,
                        std::function<void()> closed);
    WaylandLayerSurface(const WaylandLayerSurface&) = delete;
    WaylandLayerSurface& operator=(const WaylandLayerSurface&) = delete;

    void acknowledge(uint32_t serial) { zwlr_layer_surface_v1_ack_configure(role_.get(), serial); }

private:
    static void configure(void* layer, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height);
    static void close(void* layer, zwlr_layer_surface_v1*);

    LayerSurface role_;
    std::function<void(uint32_t, int, int)> configured_;
    std::function<void()> closed_;
};

}  // namespace toolbox
