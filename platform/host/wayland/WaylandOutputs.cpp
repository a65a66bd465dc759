/*
 * Tracks the compositor's outputs from registry offers and their events, and works out the scale
 * to draw at. Events find their entry by proxy, and one that matches no entry changes no output. A
 * told scale is held back until done arrives; the owner's callback then runs if it differs, as it
 * also does on removal and when the surface enters or leaves.
 */
#include "host/wayland/WaylandOutputs.h"

#include <algorithm>

namespace toolbox {

void WaylandOutputs::add(wl_registry* registry, uint32_t name, uint32_t version) {
    static constexpr wl_output_listener kListener{
        .geometry = ignoreEvent<wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                                int32_t>,
        .mode = mode,
        .done = done,
        .scale = scaleTold,
        .name = ignoreEvent<wl_output*, const char*>,
        .description = ignoreEvent<wl_output*, const char*>};
    // Version 2 brought the scale and done.
    outputs_.push_back(Output{name, WlOutput(static_cast<wl_output*>(
                                        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u))))});
    // The listener is given this object and not the entry, whose address changes as the vector
    // grows or erases.
    wl_output_add_listener(outputs_.back().proxy.get(), &kListener, this);
}

void WaylandOutputs::remove(uint32_t name) {
    const auto gone = std::remove_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.name == name; });
    if (gone == outputs_.end()) return;
    outputs_.erase(gone, outputs_.end());
    changed();
}

WaylandOutputs::Output* WaylandOutputs::find(wl_output* proxy) {
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.proxy.get() == proxy; });
    return it == outputs_.end() ? nullptr : &*it;
}

void WaylandOutputs::entered(wl_output* output) {
    if (Output* o = find(output)) o->entered = true;
    changed();
}

void WaylandOutputs::left(wl_output* output) {
    if (Output* o = find(output)) o->entered = false;
    changed();
}

int WaylandOutputs::scale() const {
    // With outputs of scale 1 and 2, a surface on the first alone gives 1, and a surface on
    // neither gives 2.
    const bool onAny = std::any_of(outputs_.begin(), outputs_.end(), [](const Output& o) { return o.entered; });
    int largest = 1;
    for (const auto& o : outputs_)
        if (o.entered || !onAny) largest = std::max(largest, o.scale);
    return largest;
}

void WaylandOutputs::mode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list modes it is not using, and those must not overwrite its size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    if (Output* o = static_cast<WaylandOutputs*>(data)->find(output)) o->width = width, o->height = height;
}

void WaylandOutputs::scaleTold(void* data, wl_output* output, int32_t factor) {
    // Held to at least 1, because logical() divides by the scale once done has taken it over.
    if (Output* o = static_cast<WaylandOutputs*>(data)->find(output)) o->toldScale = std::max(factor, 1);
}

void WaylandOutputs::done(void* data, wl_output* output) {
    auto& outputs = *static_cast<WaylandOutputs*>(data);
    Output* o = outputs.find(output);
    if (!o || o->scale == o->toldScale) return;
    o->scale = o->toldScale;
    outputs.changed();
}

void WaylandOutputs::changed() const {
    if (changed_) changed_();
}

}  // namespace toolbox
