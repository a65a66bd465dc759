// The scale an X screen is drawn at. X has no scale of its own: desktops tell it their
// toolkits' way, GDK_SCALE in the environment (a whole number) or the resource database's
// Xft.dpi over the 96 dpi of scale 1.
#pragma once

#include <optional>
#include <string_view>

#include "quickdraw/Scale.h"

namespace toolbox {

// Xft.dpi as the root's RESOURCE_MANAGER text holds it ("Xft.dpi:\t192" on a line of its
// own); nothing where it is absent or not a positive number.
std::optional<double> resourceDpi(std::string_view resources);

// GDK_SCALE when it is a positive whole number (null: unset), else Xft.dpi / 96 as it is (1.25
// at 120 dpi: the Toolbox draws fractional scales exactly), at least 1; else 1.
Scale chooseScale(const char* gdkScale, std::string_view resources);

}  // namespace toolbox
