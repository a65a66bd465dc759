// Owning handles for the objects the Wayland host holds on the compositor's side: each is
// destroyed with its interface's own request when the handle goes.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "fractional-scale-v1-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "presentation-time-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace toolbox {

// libwayland's requests to destroy are inline functions of its headers, one per interface.
// Input devices are given back with release where the seat's version has it, so that the
// compositor stops sending their events at once.
struct WaylandDestroy {
    void operator()(wl_registry* p) const { wl_registry_destroy(p); }
    void operator()(wl_compositor* p) const { wl_compositor_destroy(p); }
    void operator()(wl_shm* p) const { wl_shm_destroy(p); }
    void operator()(wl_seat* p) const { wl_seat_destroy(p); }
    void operator()(wl_output* p) const { wl_output_destroy(p); }
    void operator()(wl_surface* p) const { wl_surface_destroy(p); }
    void operator()(wl_buffer* p) const { wl_buffer_destroy(p); }
    void operator()(wl_callback* p) const { wl_callback_destroy(p); }
    void operator()(xdg_wm_base* p) const { xdg_wm_base_destroy(p); }
    void operator()(xdg_surface* p) const { xdg_surface_destroy(p); }
    void operator()(xdg_toplevel* p) const { xdg_toplevel_destroy(p); }
    void operator()(zwp_idle_inhibit_manager_v1* p) const { zwp_idle_inhibit_manager_v1_destroy(p); }
    void operator()(zwp_idle_inhibitor_v1* p) const { zwp_idle_inhibitor_v1_destroy(p); }
    void operator()(wp_presentation* p) const { wp_presentation_destroy(p); }
    void operator()(struct wp_presentation_feedback* p) const { wp_presentation_feedback_destroy(p); }
    void operator()(wp_viewporter* p) const { wp_viewporter_destroy(p); }
    void operator()(wp_viewport* p) const { wp_viewport_destroy(p); }
    void operator()(wp_fractional_scale_manager_v1* p) const { wp_fractional_scale_manager_v1_destroy(p); }
    void operator()(wp_fractional_scale_v1* p) const { wp_fractional_scale_v1_destroy(p); }
    // The global's destroy came with version 3; before it, the proxy alone goes.
    void operator()(zwlr_layer_shell_v1* p) const {
        if (zwlr_layer_shell_v1_get_version(p) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(p);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(p));
    }
    void operator()(zwlr_layer_surface_v1* p) const { zwlr_layer_surface_v1_destroy(p); }
    void operator()(wl_keyboard* p) const {
        if (wl_keyboard_get_version(p) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(p);
        else
            wl_keyboard_destroy(p);
    }
    void operator()(wl_pointer* p) const {
        if (wl_pointer_get_version(p) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(p);
        else
            wl_pointer_destroy(p);
    }
};

template <typename T>
using WaylandHandle = std::unique_ptr<T, WaylandDestroy>;

using WlRegistry = WaylandHandle<wl_registry>;
using WlCompositor = WaylandHandle<wl_compositor>;
using WlShm = WaylandHandle<wl_shm>;
using WlSeat = WaylandHandle<wl_seat>;
using WlOutput = WaylandHandle<wl_output>;
using WlSurface = WaylandHandle<wl_surface>;
using WlBuffer = WaylandHandle<wl_buffer>;
using WlCallback = WaylandHandle<wl_callback>;
using WlKeyboard = WaylandHandle<wl_keyboard>;
using WlPointer = WaylandHandle<wl_pointer>;
using XdgWmBase = WaylandHandle<xdg_wm_base>;
using XdgSurface = WaylandHandle<xdg_surface>;
using XdgToplevel = WaylandHandle<xdg_toplevel>;
using IdleInhibitManager = WaylandHandle<zwp_idle_inhibit_manager_v1>;
using IdleInhibitor = WaylandHandle<zwp_idle_inhibitor_v1>;
using WpPresentation = WaylandHandle<wp_presentation>;
// The interface shares its name with the request that makes one: the struct is named as such.
using WpPresentationFeedback = WaylandHandle<struct wp_presentation_feedback>;

using WpViewporter = WaylandHandle<wp_viewporter>;
using WpViewport = WaylandHandle<wp_viewport>;
using FractionalScaleManager = WaylandHandle<wp_fractional_scale_manager_v1>;
using FractionalScale = WaylandHandle<wp_fractional_scale_v1>;
using LayerShell = WaylandHandle<zwlr_layer_shell_v1>;
using LayerSurface = WaylandHandle<zwlr_layer_surface_v1>;

// A listener's entry for an event the host has no use for.
template <typename... Args>
void ignoreEvent(void*, Args...) {}

}  // namespace toolbox
