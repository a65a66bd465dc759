#include "host/x11/RootResources.h"

#include "host/x11/WireBytes.h"

namespace toolbox {

namespace {

// Far more than the few kilobytes a desktop's database holds; what lies beyond is not read.
constexpr uint32_t kMostWords = 1 << 16;

// The database lives on the first screen's root, whichever screen the program is on.
xcb_window_t firstRoot(const X11Connection& x) {
    return xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
}

}  // namespace

std::string propertyText(std::span<const uint8_t> reply) {
    const auto head = readAt<xcb_get_property_reply_t>(reply, 0);
    // xcb takes the value's length from the server's word alone.
    if (!head || head->value_len > reply.size() - sizeof(xcb_get_property_reply_t)) return {};
    return {reinterpret_cast<const char*>(reply.data()) + sizeof(xcb_get_property_reply_t), head->value_len};
}

xcb_get_property_cookie_t askResources(const X11Connection& x) {
    return xcb_get_property(x.get(), 0, firstRoot(x), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, kMostWords);
}

std::string resourcesText(X11Connection& x, xcb_get_property_cookie_t asked) {
    const auto reply = x.awaitReply<xcb_get_property_reply_t>(asked.sequence);
    if (!reply || reply->format != 8 || reply->type != XCB_ATOM_STRING) return {};
    return propertyText(replyBytes(*reply));
}

void watchResources(const X11Connection& x) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.get(), firstRoot(x), XCB_CW_EVENT_MASK, &mask);
}

bool resourcesChanged(const X11Connection& x, const xcb_property_notify_event_t& event) {
    return event.window == firstRoot(x) && event.atom == XCB_ATOM_RESOURCE_MANAGER;
}

}  // namespace toolbox
