/*
 * Puts one full-screen window on a Wayland compositor and paces the frames shown in it. make()
 * creates the surface, its role, its scale and its frame feedback, then waits for the first
 * configure. Later sizes and scales are queued as ScreenChange and take effect in takeScreen(), so
 * drawing and window state change together. show() attaches a buffer and commits it at once, or
 * leaves it attached until the feedback calls back; both ways end in WaylandWindow::commit(). The
 * feedback and the scale keep the bare surface pointer and must go before the surface does.
 */
#include "host/wayland/WaylandWindow.h"

#include <chrono>
#include <cmath>

#include "host/StartupDeadline.h"
#include "host/wayland/WaylandPixels.h"

namespace toolbox {

std::unique_ptr<WaylandWindow> WaylandWindow::make(WaylandConnection& wayland, std::deque<HostInput>& inputs,
                                                   std::optional<WaylandLayerPlace> layer, std::string& cause) {
    // On the heap before create() runs, because the listeners and callbacks registered there keep
    // the window's address. If create() fails, the destructor tidies up whatever was made so far.
    std::unique_ptr<WaylandWindow> window(new WaylandWindow(wayland, inputs));
    if (!window->create(layer, cause)) return nullptr;
    return window;
}

void WaylandWindow::makeToplevel() {
    static constexpr xdg_surface_listener kSurface{.configure = configureSurface};
    // libwayland keeps the pointer to a listener, so these are static, and it aborts on an event
    // whose entry is null, so the events of no interest get ignoreEvent.
    static constexpr xdg_toplevel_listener kToplevel{.configure = configureToplevel,
                                                     .close = close,
                                                     .configure_bounds = ignoreEvent<xdg_toplevel*, int32_t, int32_t>,
                                                     .wm_capabilities = ignoreEvent<xdg_toplevel*, wl_array*>};
    xdgSurface_.reset(xdg_wm_base_get_xdg_surface(wayland_.shell(), surface_.get()));
    xdg_surface_add_listener(xdgSurface_.get(), &kSurface, this);
    toplevel_.reset(xdg_surface_get_toplevel(xdgSurface_.get()));
    xdg_toplevel_add_listener(toplevel_.get(), &kToplevel, this);
    // Named after the program, as the desktop knows it (its desktop entry, its icon).
    xdg_toplevel_set_app_id(toplevel_.get(), program_invocation_short_name);
    xdg_toplevel_set_title(toplevel_.get(), program_invocation_short_name);
    xdg_toplevel_set_fullscreen(toplevel_.get(), nullptr);
    if (auto* manager = wayland_.idleInhibitManager())
        idleInhibitor_.reset(zwp_idle_inhibit_manager_v1_create_inhibitor(manager, surface_.get()));
}

bool WaylandWindow::create(std::optional<WaylandLayerPlace> layer, std::string& cause) {
    surface_.reset(wl_compositor_create_surface(wayland_.compositor()));
    // A request newer than the object's version is a protocol error, so show() goes by this flag
    // to choose between damage in buffer pixels and damage in surface coordinates.
    damageBuffer_ = wl_surface_get_version(surface_.get()) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    if (layer)
        layerSurface_ = std::make_unique<WaylandLayerSurface>(
            wayland_.layerShell(), surface_.get(), *layer,
            [this](uint32_t serial, int width, int height) { configured(serial, width, height); },
            [this] { inputs_.push_back(QuitRequest{}); });
    else
        makeToplevel();
    // Listening starts before the first commit, so a scale told along with the first configure is
    // already known when preferred() is read below.
    surfaceScale_ = std::make_unique<WaylandSurfaceScale>(wayland_, surface_.get(), [this] { rescaled(); });
    feedback_ = std::make_unique<WaylandFrameFeedback>(wayland_, surface_.get(), [this] {
        commit(held_);
        wayland_.flush();
    });
    // Committed without a buffer: the compositor answers with the first configure, and nothing
    // shows until the first present attaches one.
    wl_surface_commit(surface_.get());
    if (!wayland_.waitFor([this] { return configured_; })) {
        cause = wayland_.gaveUp("did not configure the window within " + std::to_string(kStartupPatience.count()) +
                                " s");
        return false;
    }
    // configured() leaves 0 here when the configure gave no size and the outputs had none to put
    // in its place.
    if (width_ <= 0 || height_ <= 0) {
        cause = "the Wayland compositor at " + wayland_.where() + " gave the window no size and told of no output";
        return false;
    }
    // Both start equal, since rescaled() queues a change only when the preference differs from
    // preferredScale_.
    scale_ = preferredScale_ = surfaceScale_->preferred();
    return true;
}

WaylandWindow::~WaylandWindow() {
    // Reset by hand rather than left to the members' destructors, so that the flush at the end
    // sends these requests too. The protocol wants the toplevel gone before its xdg_surface, and
    // that before the wl_surface.
    feedback_.reset();
    surfaceScale_.reset();
    idleInhibitor_.reset();
    layerSurface_.reset();
    toplevel_.reset();
    xdgSurface_.reset();
    surface_.reset();
    wayland_.flush();
}

void WaylandWindow::configureToplevel(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto& w = *static_cast<WaylandWindow*>(data);
    // Only noted: the xdg_surface configure that closes the sequence carries the serial, and
    // configureSurface() acts on the size then.
    w.proposedWidth_ = width, w.proposedHeight_ = height;
}

void WaylandWindow::configureSurface(void* data, xdg_surface*, uint32_t serial) {
    auto& w = *static_cast<WaylandWindow*>(data);
    w.configured(serial, w.proposedWidth_, w.proposedHeight_);
}

void WaylandWindow::configured(uint32_t serial, int width, int height) {
    // 0 x 0 leaves the size to us: the output's, as the window is full screen.
    if (width <= 0) width = wayland_.outputs().firstWidth();
    if (height <= 0) height = wayland_.outputs().firstHeight();
    // Without a full size from either source both dimensions stay as they were, so that a new
    // width is never paired with an old height.
    if (width <= 0 || height <= 0) width = width_, height = height_;
    // Nothing has been drawn yet that could be of another size, so the first configure is taken at
    // once; create() waits for this flag.
    if (!configured_) {
        configured_ = true;
        width_ = width, height_ = height;
        acknowledge(serial);
        return;
    }
    // With a change pending, even a return to the present size must go on: at 1920 x 1080 with
    // 1280 x 720 pending, a configure of 1920 x 1080 has to replace the pending one, or
    // takeScreen() would take the outdated size.
    if (!pending_ && width == width_ && height == height_) {
        acknowledge(serial);
        return;
    }
    // A newer configure overwrites one not yet taken; acknowledging the last serial answers for
    // those before it.
    pending_ = Pending{serial, width, height};
    inputs_.push_back(ScreenChange{width, height});
}

// The acknowledgement applies to the next commit, so it has to precede the first frame drawn at
// the new size.
void WaylandWindow::acknowledge(uint32_t serial) {
    if (layerSurface_)
        layerSurface_->acknowledge(serial);
    else
        xdg_surface_ack_configure(xdgSurface_.get(), serial);
}

void WaylandWindow::rescaled() {
    // Before the first configure the Toolbox knows no screen yet: it takes the scale there is.
    if (!configured_) return;
    const Scale preferred = surfaceScale_->preferred();
    // Any change of the outputs leads here, and many leave the preferred scale as it was.
    if (preferred == preferredScale_) return;
    preferredScale_ = preferred;
    inputs_.push_back(ScreenChange{width_, height_, preferred});
}

void WaylandWindow::takeScreen() {
    // Taken even with no configure pending, as a change of scale alone brings no serial to
    // acknowledge.
    scale_ = preferredScale_;
    if (!pending_) return;
    acknowledge(pending_->serial);
    width_ = pending_->width, height_ = pending_->height;
    pending_.reset();
}

void WaylandWindow::close(void* data, xdg_toplevel*) {
    static_cast<WaylandWindow*>(data)->inputs_.push_back(QuitRequest{});
}

void WaylandWindow::show(const std::shared_ptr<ShmBuffer>& buffer, std::span<const pixman_box32_t> damage) {
    wl_surface* s = surface_.get();
    // Scale, buffer and damage are all pending state that one commit applies together. If show()
    // comes again while a frame is held, the new buffer replaces the attached one, the damage adds
    // up, and a single commit shows the result.
    surfaceScale_->apply(scale_, width_, height_);
    wl_surface_attach(s, buffer->get(), 0, 0);
    attached_ = buffer;
    for (const auto& b : damage) {
        if (damageBuffer_) {
            // The boxes end before x2 and y2, while the protocol takes a size: x1 10 and x2 50
            // give a width of 40.
            wl_surface_damage_buffer(s, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
        } else {
            // The surface's coordinates: every point the damaged pixels touch.
            const auto p = scale_.toPoints(b);
            wl_surface_damage(s, p.x1, p.y1, p.x2 - p.x1, p.y2 - p.y1);
        }
    }
    // Outside a frame (an update, a menu) the present is of now.
    const Instant moment = frame_.value_or(Clock::now());
    if (feedback_->ready(moment)) {
        commit(moment);
    } else {
        held_ = moment;
        feedback_->hold();
    }
}

void WaylandWindow::commit(Instant moment) {
    // Before the commit, because a frame callback or feedback request belongs to the commit that
    // follows it.
    feedback_->committing(moment);
    wl_surface_commit(surface_.get());
    attached_->committed();
}

WaylandFrameFeedback::WaylandFrameFeedback(WaylandConnection& wayland, wl_surface* surface,
                                           std::function<void()> takeFrame)
    : wayland_(wayland), surface_(surface), takeFrame_(std::move(takeFrame)) {}

bool WaylandFrameFeedback::ready(Instant moment) const {
    if (!waiting_) return true;
    const auto twoRefreshes = 2 * std::chrono::microseconds(clock_.interval());
    // At an interval of 16,667 us the bound is 33,334 us. The first test compares the frames' own
    // moments; the second measures real time since the commit, so a silent compositor cannot hold
    // frames back for good.
    return moment - committed_ >= twoRefreshes || Clock::now() - committedAt_ >= twoRefreshes;
}

void WaylandFrameFeedback::committing(Instant moment) {
    committed_ = moment;
    committedAt_ = Clock::now();
    waiting_ = true;
    holding_ = false;
    wp_presentation* presentation = wayland_.presentation();
    // latest_ still set means the previous commit's feedback has not come. If none comes, the
    // first four commits count 0, 1, 2, 3, and the fourth switches to frame callbacks, for good.
    untold_ = latest_ ? untold_ + 1 : 0;
    if (untold_ >= kUntold) callbacks_ = true;
    if (!presentation || callbacks_) {
        static constexpr wl_callback_listener kFrame{.done = frameDone};
        // A callback still to come is for a frame this commit replaces.
        frame_.reset(wl_surface_frame(surface_));
        wl_callback_add_listener(frame_.get(), &kFrame, this);
        return;
    }
    static constexpr wp_presentation_feedback_listener kFeedback{
        .sync_output = ignoreEvent<struct wp_presentation_feedback*, wl_output*>,
        .presented = presented,
        .discarded = discarded};
    // The ninth request reuses the first slot and drops what it held. latest_ only borrows from
    // the slots, and moves to the new request here, so it does not outlive its owner.
    auto& slot = feedback_[nextFeedback_];
    nextFeedback_ = (nextFeedback_ + 1) % feedback_.size();
    slot.reset(wp_presentation_feedback(presentation, surface_));
    wp_presentation_feedback_add_listener(slot.get(), &kFeedback, this);
    latest_ = slot.get();
}

void WaylandFrameFeedback::done() {
    // Cleared first: takeFrame_ commits the held frame, and committing() sets waiting_ again for
    // it.
    waiting_ = false;
    if (holding_) takeFrame_();
}

void WaylandFrameFeedback::frameDone(void* data, wl_callback*, uint32_t) {
    auto& f = *static_cast<WaylandFrameFeedback*>(data);
    // Dropped before done(), which may commit and put a new callback in frame_; a reset afterwards
    // would destroy that one.
    f.frame_.reset();
    f.done();
}

void WaylandFrameFeedback::presented(void* data, struct wp_presentation_feedback* told, uint32_t secondsHigh,
                                     uint32_t secondsLow, uint32_t nanoseconds, uint32_t refresh,
                                     uint32_t sequenceHigh, uint32_t sequenceLow, uint32_t flags) {
    auto& f = *static_cast<WaylandFrameFeedback*>(data);
    // Told on the compositor's presentation clock, CLOCK_MONOTONIC where it is ours; what the
    // frame clock refuses (a time on another clock among them) leaves it as it was.
    f.clock_.told(FrameClock::Micros(refresh / 1'000));
    // Each high half is widened before the shift, as shifting 32 bits by 32 is undefined: high 1
    // and low 5 make 4,294,967,301.
    f.clock_.shown(uint64_t(sequenceHigh) << 32 | sequenceLow,
                   FrameClock::micros(uint64_t(secondsHigh) << 32 | secondsLow, nanoseconds),
                   (flags & WP_PRESENTATION_FEEDBACK_KIND_VSYNC) != 0, FrameClock::now());
    f.forget(told);
}

void WaylandFrameFeedback::discarded(void* data, struct wp_presentation_feedback* told) {
    // A frame that never reached the screen teaches the clock nothing, but still ends the wait.
    static_cast<WaylandFrameFeedback*>(data)->forget(told);
}

void WaylandFrameFeedback::forget(struct wp_presentation_feedback* feedback) {
    const bool latest = feedback == latest_;
    // The compositor destroys its side once it has told; ours goes now.
    for (auto& slot : feedback_)
        if (slot.get() == feedback) slot.reset();
    // Word of an older commit does not end the wait for the newest.
    if (!latest) return;
    // Cleared before done(), which may commit and store the next request here; that commit would
    // otherwise count this frame as untold.
    latest_ = nullptr;
    done();
}

namespace {

// wp_fractional_scale_v1 tells a scale in 120ths.
constexpr double kFractionDenominator = 120;

}  // namespace

WaylandSurfaceScale::WaylandSurfaceScale(WaylandConnection& wayland, wl_surface* surface,
                                         std::function<void()> changed)
    : wayland_(wayland), surface_(surface), changed_(std::move(changed)) {
    static constexpr wl_surface_listener kSurface{
        .enter = enter,
        .leave = leave,
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
        .preferred_buffer_scale = preferredBufferScale,
        // The window is never turned: the output's transform is the compositor's to apply.
        .preferred_buffer_transform = ignoreEvent<wl_surface*, uint32_t>,
#endif
    };
    wl_surface_add_listener(surface_, &kSurface, this);
    if (wayland_.fractionalScales()) {
        static constexpr wp_fractional_scale_v1_listener kFraction{.preferred_scale = preferredFraction};
        viewport_.reset(wp_viewporter_get_viewport(wayland_.viewporter(), surface_));
        fractional_.reset(wp_fractional_scale_manager_v1_get_fractional_scale(wayland_.fractionalScales(), surface_));
        wp_fractional_scale_v1_add_listener(fractional_.get(), &kFraction, this);
    }
    wayland_.outputs().onChange([this] { told(); });
}

WaylandSurfaceScale::~WaylandSurfaceScale() {
    // The outputs' callback captures this object, so it must be withdrawn before the object goes.
    wayland_.outputs().onChange(nullptr);
    fractional_.reset();
    viewport_.reset();
}

Scale WaylandSurfaceScale::preferred() const {
    if (fractional_ && fractionTold_) return Scale(*fractionTold_);
    if (bufferScaleTold_) return Scale(*bufferScaleTold_);
    // A buffer scale of its own came with version 3; a fractional one needs none.
    if (!fractional_ && wl_surface_get_version(surface_) < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) return {};
    // Also the answer while a fractional scale object exists but has told nothing yet.
    return Scale(wayland_.outputs().scale());
}

void WaylandSurfaceScale::apply(Scale scale, int width, int height) {
    if (viewport_) {
        // The buffer is at the device's pixels; the viewport puts it on the surface's size.
        if (width == destinationWidth_ && height == destinationHeight_) return;
        destinationWidth_ = width, destinationHeight_ = height;
        wp_viewport_set_destination(viewport_.get(), width, height);
        return;
    }
    const int factor = int(std::lround(scale.factor()));
    if (factor == bufferScale_) return;
    bufferScale_ = factor;
    wl_surface_set_buffer_scale(surface_, factor);
}

void WaylandSurfaceScale::enter(void* data, wl_surface*, wl_output* output) {
    static_cast<WaylandSurfaceScale*>(data)->wayland_.outputs().entered(output);
}

void WaylandSurfaceScale::leave(void* data, wl_surface*, wl_output* output) {
    static_cast<WaylandSurfaceScale*>(data)->wayland_.outputs().left(output);
}

void WaylandSurfaceScale::preferredBufferScale(void* data, wl_surface*, int32_t factor) {
    auto& s = *static_cast<WaylandSurfaceScale*>(data);
    // Stored before told(), whose callback reads preferred() back.
    s.bufferScaleTold_ = factor;
    s.told();
}

void WaylandSurfaceScale::preferredFraction(void* data, wp_fractional_scale_v1*, uint32_t in120ths) {
    auto& s = *static_cast<WaylandSurfaceScale*>(data);
    // The denominator is a double, so 180 gives 1.5 where whole division would give 1.
    s.fractionTold_ = in120ths / kFractionDenominator;
    s.told();
}

void WaylandSurfaceScale::told() const {
    if (changed_) changed_();
}

}  // namespace toolbox
