// What start-up asks the X server, and what its answers mean: what of MIT-SHM it offers, the
// main monitor, the root's resource database, and the scale those tell. Each question is asked
// without waiting, with start-up's others, so that their answers come in one round trip; the
// monitors and the resources are asked again when the server tells they changed.
#pragma once

#include <xcb/shm.h>
#include <pixman.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"
#include "quickdraw/Scale.h"

namespace toolbox {

// What of MIT-SHM the server offers: how the ports' memory can be shared with it, and whether
// it makes pixmaps of that memory (which presenting them needs). Asked with the host's other
// questions and answered with them: one round trip for all.
struct ShmOffer {
    using Question = xcb_shm_query_version_cookie_t;
    // No question where the server has no MIT-SHM.
    static std::optional<Question> ask(X11Connection& x);
    static ShmOffer answered(X11Connection& x, const std::optional<Question>& question);

    X11Pixels::Sharing sharing = X11Pixels::Sharing::none;
    bool pixmaps = false;
    // The event that tells a put's completion; -1 for none.
    int completion = -1;
};

// Where the main screen lies among the X screen's monitors: RandR's primary monitor, else its
// first, else the whole X screen as it is now, when no monitor is active or the server has
// none to tell of.
//
// Asks the server (one round trip); `hasMonitors` says whether it speaks
// RandR 1.5.
pixman_box32_t mainMonitor(X11Connection& x, bool hasMonitors);
// The same in two halves, for start-up to ask it with its other questions: the root's
// geometry, and RandR's monitors where `askMonitors` (the server has RandR, and they may be
// asked before its version is known: an older RandR refuses the request, and its answer is
// then not read).
struct MonitorQuestion {
    xcb_get_geometry_cookie_t root;
    std::optional<xcb_randr_get_monitors_cookie_t> monitors;
};
MonitorQuestion askMainMonitor(X11Connection& x, bool askMonitors);
pixman_box32_t mainMonitorAnswered(X11Connection& x, const MonitorQuestion& question, bool hasMonitors);

// The main monitor in a GetMonitors reply (all of it, as xcb holds it); `whole` when it names
// none with an area, or does not hold together (its monitors or their outputs run past its end).
pixman_box32_t mainMonitorIn(std::span<const uint8_t> reply, const pixman_box32_t& whole);

// Whether the server speaks RandR 1.5, asked with the host's other questions and answered with
// them: one round trip for all. No question where the server has no RandR.
std::optional<xcb_randr_query_version_cookie_t> askMonitors(const X11Connection& x);
bool hasMonitors(const X11Connection& x, const std::optional<xcb_randr_query_version_cookie_t>& question);

// The resource database desktops keep on the root window (RESOURCE_MANAGER, as xrdb sets
// it): where the X screen's scale is told.
//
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

// The scale an X screen is drawn at. X has no scale of its own: desktops tell it their
// toolkits' way, GDK_SCALE in the environment (a whole number) or the resource database's
// Xft.dpi over the 96 dpi of scale 1.
//
// Xft.dpi as the root's RESOURCE_MANAGER text gives it by the resource rules ("Xft.dpi:\t192",
// or a pattern that matches it, "*dpi: 192"); nothing where it is absent or not a positive
// number.
std::optional<double> resourceDpi(std::string_view resources);

// GDK_SCALE when it is a positive whole number (null: unset), else Xft.dpi / 96 as it is (1.25
// at 120 dpi: the Toolbox draws fractional scales exactly), at least 1; else 1.
Scale chooseScale(const char* gdkScale, std::string_view resources);

}  // namespace toolbox
