#include "host/wayland/WaylandWindow.h"

namespace toolbox {

std::unique_ptr<WaylandWindow> WaylandWindow::make(WaylandConnection& wayland, std::deque<HostInput>& inputs,
                                                   std::string& cause) {
    std::unique_ptr<WaylandWindow> window(new WaylandWindow(wayland, inputs));
    if (!window->create(cause)) return nullptr;
    return window;
}

bool WaylandWindow::create(std::string& cause) {
    static constexpr xdg_surface_listener kSurface{.configure = configureSurface};
    static constexpr xdg_toplevel_listener kToplevel{.configure = configureToplevel,
                                                     .close = close,
                                                     .configure_bounds = ignoreEvent<xdg_toplevel*, int32_t, int32_t>,
                                                     .wm_capabilities = ignoreEvent<xdg_toplevel*, wl_array*>};
    surface_.reset(wl_compositor_create_surface(wayland_.compositor()));
    damageBuffer_ = wl_surface_get_version(surface_.get()) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    xdgSurface_.reset(xdg_wm_base_get_xdg_surface(wayland_.shell(), surface_.get()));
    xdg_surface_add_listener(xdgSurface_.get(), &kSurface, this);
    toplevel_.reset(xdg_surface_get_toplevel(xdgSurface_.get()));
    xdg_toplevel_add_listener(toplevel_.get(), &kToplevel, this);
    // Named after the program, as the desktop knows it (its desktop entry, its icon).
    xdg_toplevel_set_app_id(toplevel_.get(), program_invocation_short_name);
    xdg_toplevel_set_title(toplevel_.get(), program_invocation_short_name);
    xdg_toplevel_set_fullscreen(toplevel_.get(), nullptr);
    surfaceScale_ = std::make_unique<WaylandSurfaceScale>(wayland_, surface_.get(), [this] { rescaled(); });
    clock_ = std::make_unique<WaylandFrameClock>(wayland_, surface_.get(), [this] {
        commit(held_);
        wayland_.flush();
    });
    if (auto* manager = wayland_.idleInhibitManager())
        idleInhibitor_.reset(zwp_idle_inhibit_manager_v1_create_inhibitor(manager, surface_.get()));
    // Committed without a buffer: the compositor answers with the first configure, and nothing
    // shows until the first present attaches one.
    wl_surface_commit(surface_.get());
    constexpr int kAnswerSeconds = 5;
    if (!wayland_.waitFor([this] { return configured_; }, kAnswerSeconds)) {
        cause = wayland_.gaveUp("did not configure the window within " + std::to_string(kAnswerSeconds) + " s");
        return false;
    }
    if (width_ <= 0 || height_ <= 0) {
        cause = "the Wayland compositor at " + wayland_.where() + " gave the window no size and told of no output";
        return false;
    }
    scale_ = preferredScale_ = surfaceScale_->preferred();
    return true;
}

WaylandWindow::~WaylandWindow() {
    clock_.reset();
    surfaceScale_.reset();
    idleInhibitor_.reset();
    toplevel_.reset();
    xdgSurface_.reset();
    surface_.reset();
    wayland_.flush();
}

void WaylandWindow::configureToplevel(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto& w = *static_cast<WaylandWindow*>(data);
    w.proposedWidth_ = width, w.proposedHeight_ = height;
}

void WaylandWindow::configureSurface(void* data, xdg_surface* surface, uint32_t serial) {
    auto& w = *static_cast<WaylandWindow*>(data);
    // 0 x 0 leaves the size to us: the output's, as the window is full screen.
    int width = w.proposedWidth_ > 0 ? w.proposedWidth_ : w.wayland_.outputs().firstWidth();
    int height = w.proposedHeight_ > 0 ? w.proposedHeight_ : w.wayland_.outputs().firstHeight();
    if (width <= 0 || height <= 0) width = w.width_, height = w.height_;
    if (!w.configured_) {
        w.configured_ = true;
        w.width_ = width, w.height_ = height;
        xdg_surface_ack_configure(surface, serial);
        return;
    }
    if (!w.pending_ && width == w.width_ && height == w.height_) {
        xdg_surface_ack_configure(surface, serial);
        return;
    }
    w.pending_ = Pending{serial, width, height};
    w.inputs_.push_back(ScreenChange{width, height});
}

void WaylandWindow::rescaled() {
    // Before the first configure the Toolbox knows no screen yet: it takes the scale there is.
    if (!configured_) return;
    const Scale preferred = surfaceScale_->preferred();
    if (preferred == preferredScale_) return;
    preferredScale_ = preferred;
    inputs_.push_back(ScreenChange{width_, height_, preferred});
}

void WaylandWindow::takeScreen() {
    scale_ = preferredScale_;
    if (!pending_) return;
    xdg_surface_ack_configure(xdgSurface_.get(), pending_->serial);
    width_ = pending_->width, height_ = pending_->height;
    pending_.reset();
}

void WaylandWindow::close(void* data, xdg_toplevel*) {
    static_cast<WaylandWindow*>(data)->inputs_.push_back(QuitRequest{});
}

void WaylandWindow::show(const std::shared_ptr<ShmBuffer>& buffer, std::span<const pixman_box32_t> damage) {
    wl_surface* s = surface_.get();
    surfaceScale_->apply(scale_, width_, height_);
    wl_surface_attach(s, buffer->get(), 0, 0);
    attached_ = buffer;
    for (const auto& b : damage) {
        if (damageBuffer_) {
            wl_surface_damage_buffer(s, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
        } else {
            // The surface's coordinates: every point the damaged pixels touch.
            const auto p = scale_.toPoints(b);
            wl_surface_damage(s, p.x1, p.y1, p.x2 - p.x1, p.y2 - p.y1);
        }
    }
    // Outside a frame (an update, a menu) the present is of now.
    const Instant moment = frame_.value_or(Clock::now());
    if (clock_->ready(moment)) {
        commit(moment);
    } else {
        held_ = moment;
        clock_->hold();
    }
}

void WaylandWindow::commit(Instant moment) {
    clock_->committing(moment);
    wl_surface_commit(surface_.get());
    attached_->committed();
}

}  // namespace toolbox
