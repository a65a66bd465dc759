// A set of pixels, held as pixman's banded rectangles. Copies are deep.
#pragma once

#include <pixman.h>

#include <span>

#include "ToolboxTypes.h"

namespace toolbox {

class Region {
public:
    Region() { pixman_region32_init(&region_); }
    Region(int32_t left, int32_t top, int32_t right, int32_t bottom) : Region() { setRect(left, top, right, bottom); }
    Region(const Region& other) : Region() { pixman_region32_copy(&region_, &other.region_); }
    Region& operator=(const Region& other) {
        if (this != &other) pixman_region32_copy(&region_, &other.region_);
        return *this;
    }
    ~Region() { pixman_region32_fini(&region_); }

    static Region fromRect(const Rect& r) { return Region(r.left, r.top, r.right, r.bottom); }
    static Region fromBox(const pixman_box32_t& b) { return Region(b.x1, b.y1, b.x2, b.y2); }
    // The union of the boxes.
    static Region fromBoxes(std::span<const pixman_box32_t> boxes);

    // An empty or inverted rectangle makes the region empty.
    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void setRect(const Rect& r) { setRect(r.left, r.top, r.right, r.bottom); }
    void clear() { pixman_region32_clear(&region_); }

    bool empty() const { return !pixman_region32_not_empty(&region_); }
    const pixman_box32_t& extents() const { return region_.extents; }
    Rect bounds() const;
    std::span<const pixman_box32_t> boxes() const;
    // For the pixman calls that take a region as it is.
    const pixman_region32_t* pixmanRegion() const { return &region_; }

    void unite(const Region& other) { pixman_region32_union(&region_, &region_, &other.region_); }
    void intersect(const Region& other) { pixman_region32_intersect(&region_, &region_, &other.region_); }
    void subtract(const Region& other) { pixman_region32_subtract(&region_, &region_, &other.region_); }
    void translate(int32_t dx, int32_t dy) { pixman_region32_translate(&region_, dx, dy); }

private:
    pixman_region32_t region_;
};

}  // namespace toolbox
