/*
 * Works out the scale a surface should be drawn at and tells the compositor how the buffer maps
 * onto the surface. The scale comes from the first source that has one: the fractional scale told,
 * the preferred buffer scale told, then the outputs' own. Events store their value before running
 * the changed callback, so preferred already answers with it there. What apply sets is pending
 * surface state, which takes effect with the next commit of the surface.
 */
#include "host/wayland/WaylandSurfaceScale.h"

#include <cmath>

namespace toolbox {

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
    // A buffer scale is a whole number, so a fractional scale needs a viewport to size the
    // surface.
    if (wayland_.fractionalScales()) {
        static constexpr wp_fractional_scale_v1_listener kFraction{.preferred_scale = preferredFraction};
        viewport_.reset(wp_viewporter_get_viewport(wayland_.viewporter(), surface_));
        fractional_.reset(wp_fractional_scale_manager_v1_get_fractional_scale(wayland_.fractionalScales(), surface_));
        wp_fractional_scale_v1_add_listener(fractional_.get(), &kFraction, this);
    }
    wayland_.outputs().onChange([this] { told(); });
}

WaylandSurfaceScale::~WaylandSurfaceScale() {
    // The callback holds this object's address and must not outlive it.
    wayland_.outputs().onChange(nullptr);
    fractional_.reset();
    viewport_.reset();
}

Scale WaylandSurfaceScale::preferred() const {
    // Having the fractional object is not enough: until its first event the later sources answer.
    if (fractional_ && fractionTold_) return Scale(*fractionTold_);
    if (bufferScaleTold_) return Scale(*bufferScaleTold_);
    // A buffer scale of its own came with version 3; a fractional one needs none.
    if (!fractional_ && wl_surface_get_version(surface_) < WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) return {};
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
    // Without a viewport the factor is rounded, halves upwards: 1.5 is set as 2.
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
    s.bufferScaleTold_ = factor;
    s.told();
}

void WaylandSurfaceScale::preferredFraction(void* data, wp_fractional_scale_v1*, uint32_t in120ths) {
    auto& s = *static_cast<WaylandSurfaceScale*>(data);
    // 180 gives 1.5; the denominator is a double, so the fraction survives the division.
    s.fractionTold_ = in120ths / kFractionDenominator;
    s.told();
}

void WaylandSurfaceScale::told() const {
    if (changed_) changed_();
}

}  // namespace toolbox
