// A region's boxes, in points, as boxes of device pixels.
#pragma once

#include <pixman.h>

#include <climits>
#include <span>
#include <vector>

#include "quickdraw/Box.h"
#include "quickdraw/Region.h"
#include "quickdraw/Scale.h"

namespace toolbox {

// No box of device pixels lies outside it.
inline constexpr pixman_box32_t kAllDevice{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// The boxes of `points` in device pixels, as far as they lie inside `within`, into `boxes`:
// cleared first rather than made, so that a caller who keeps it keeps its room from one
// frame to the next.
inline std::span<const pixman_box32_t> deviceBoxes(Scale scale, const Region& points, std::vector<pixman_box32_t>& boxes,
                                                   const pixman_box32_t& within = kAllDevice) {
    boxes.clear();
    for (const auto& b : points.boxes())
        if (const auto part = intersection(scale.toDevice(b), within); !isEmpty(part)) boxes.push_back(part);
    return boxes;
}

}  // namespace toolbox
