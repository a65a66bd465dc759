// Where the main screen lies among the X screen's monitors: RandR's primary monitor, else its
// first, else the whole X screen as it is now, when no monitor is active or the server has
// none to tell of.
#pragma once

#include <pixman.h>
#include <xcb/randr.h>

#include <cstdint>
#include <optional>
#include <span>

#include "host/x11/X11Connection.h"

namespace toolbox {

// Asks the server (one round trip); `hasMonitors` says whether it speaks
// RandR 1.5.
pixman_box32_t mainMonitor(X11Connection& x, bool hasMonitors);

// The main monitor in a GetMonitors reply (all of it, as xcb holds it); `whole` when it names
// none with an area, or does not hold together (its monitors or their outputs run past its end).
pixman_box32_t mainMonitorIn(std::span<const uint8_t> reply, const pixman_box32_t& whole);

// Whether the server speaks RandR 1.5, asked with the host's other questions and answered with
// them: one round trip for all. No question where the server has no RandR.
std::optional<xcb_randr_query_version_cookie_t> askMonitors(const X11Connection& x);
bool hasMonitors(const X11Connection& x, const std::optional<xcb_randr_query_version_cookie_t>& question);

}  // namespace toolbox
