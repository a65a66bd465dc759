// Device pixels per point. The Toolbox's coordinates are points; a port's pixels are points
// times the output's scale, so that a fill lands on whole device pixels and text is
// rasterised at the device's resolution. At scale 1 a point is a pixel.
#pragma once

#include <pixman.h>

#include <cmath>

namespace toolbox {

class Scale {
public:
    constexpr Scale() = default;
    // Scales under 1 or beyond 8 are no output's: they are taken as 1.
    explicit Scale(double factor) : factor_(factor >= 1.0 && factor <= 8.0 ? factor : 1.0) {}

    double factor() const { return factor_; }
    bool unit() const { return factor_ == 1.0; }

    // A point edge's device pixel: the nearest, so that neighbouring fills tile exactly.
    int toDevice(int points) const { return static_cast<int>(std::lround(points * factor_)); }
    pixman_box32_t toDevice(const pixman_box32_t& b) const {
        return {toDevice(b.x1), toDevice(b.y1), toDevice(b.x2), toDevice(b.y2)};
    }
    // The fewest device pixels that hold `points` wherever they start: a window's port, which
    // lies on the screen at its own rounded place.
    int deviceCovering(int points) const { return static_cast<int>(std::ceil(points * factor_ - 1e-9)); }
    // The point a device pixel lies in.
    int toPoints(int pixels) const { return static_cast<int>(std::floor(pixels / factor_)); }
    // The fewest points that cover `pixels` device pixels: the screen in points covers all of
    // the output; what its last point has beyond the output's edge is cut off.
    int pointsCovering(int pixels) const { return static_cast<int>(std::ceil(pixels / factor_ - 1e-9)); }
    // The points a device box touches.
    pixman_box32_t toPoints(const pixman_box32_t& b) const {
        return {toPoints(b.x1), toPoints(b.y1), pointsCovering(b.x2), pointsCovering(b.y2)};
    }

    friend bool operator==(const Scale&, const Scale&) = default;

private:
    double factor_ = 1.0;
};

}  // namespace toolbox
