// The resource database desktops keep on the root window (RESOURCE_MANAGER, as xrdb sets
// it): where the X screen's scale is told.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <string>

#include "host/x11/X11Connection.h"

namespace toolbox {

// Asks for it without waiting, so that the answer comes with those of start-up's other
// questions.
xcb_get_property_cookie_t askResources(const X11Connection& x);
// The answer, as text; empty when the root has none.
std::string resourcesText(X11Connection& x, xcb_get_property_cookie_t asked);
// The value of a GetProperty reply of format 8 (all of it, as xcb holds it); empty when the
// length the server gives runs past what it sent.
std::string propertyText(std::span<const uint8_t> reply);
// From now on, a change of it comes as a PropertyNotify on the root.
void watchResources(const X11Connection& x);
// True when `event` says the database changed.
bool resourcesChanged(const X11Connection& x, const xcb_property_notify_event_t& event);

}  // namespace toolbox
