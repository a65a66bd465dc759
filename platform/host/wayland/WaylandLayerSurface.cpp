#include "host/wayland/WaylandLayerSurface.h"

#include <errno.h>

#include <algorithm>
#include <climits>

namespace toolbox {

WaylandLayerSurface::WaylandLayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, WaylandLayerPlace place,
                                         std::function<void(uint32_t, int, int)> configured,
                                         std::function<void()> closed)
    : configured_(std::move(configured)), closed_(std::move(closed)) {
    static constexpr zwlr_layer_surface_v1_listener kListener{.configure = configure, .closed = close};
    const uint32_t layer = place.layer == ShellLayer::overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                                                              : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
    // The namespace says what the surface is for, to a compositor's rules: the program's name.
    role_.reset(zwlr_layer_shell_v1_get_layer_surface(shell, surface, place.output, layer,
                                                      program_invocation_short_name));
    zwlr_layer_surface_v1_add_listener(role_.get(), &kListener, this);
    // Size 0 x 0 with every edge anchored: the compositor gives the output's size.
    zwlr_layer_surface_v1_set_anchor(role_.get(),
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over the panels' zones, and moving for none of them.
    zwlr_layer_surface_v1_set_exclusive_zone(role_.get(), -1);
    // A screen saver that takes the keys would keep them from the locker that follows it, and a
    // wallpaper from every window.
    zwlr_layer_surface_v1_set_keyboard_interactivity(role_.get(),
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

void WaylandLayerSurface::configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                                    uint32_t height) {
    const auto clamp = [](uint32_t size) { return int(std::min<uint32_t>(size, INT_MAX)); };
    static_cast<WaylandLayerSurface*>(data)->configured_(serial, clamp(width), clamp(height));
}

void WaylandLayerSurface::close(void* data, zwlr_layer_surface_v1*) { static_cast<WaylandLayerSurface*>(data)->closed_(); }

}  // namespace toolbox
