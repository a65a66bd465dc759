// The colours a surface's pixels are known to have, as a few disjoint boxes of one colour
// each; what no box holds is not known. Fills keep it (a fill makes its box one colour);
// every other drawing makes its area unknown. It stays small: boxes of one colour that meet
// along a whole edge become one, and past kMostTiles the smallest are let go (not knowing a
// colour only costs a write or a present that was not needed). Its room is made once: keeping
// it allocates nothing.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <span>
#include <vector>

#include "quickdraw/Box.h"

namespace toolbox {

class ColourMap {
public:
    using Tile = FilledBox;
    static constexpr size_t kMostTiles = 32;

    ColourMap();

    std::span<const Tile> tiles() const { return tiles_; }
    // `box` is all `pixel` now.
    void paint(const pixman_box32_t& box, uint32_t pixel);
    // What `box` holds is not known any more.
    void forget(const pixman_box32_t& box);
    // Inside `box`, what `other` knows, and nothing else.
    void take(const ColourMap& other, const pixman_box32_t& box);
    // Takes out of `boxes` every part that this map and `other` both know to be the same
    // colour. `scratch` is room for the work, kept by the caller.
    void removeSame(const ColourMap& other, std::vector<pixman_box32_t>& boxes,
                    std::vector<pixman_box32_t>& scratch) const;
    // Takes out of `boxes` every part known to be `pixel`.
    void removeColour(uint32_t pixel, std::vector<pixman_box32_t>& boxes, std::vector<pixman_box32_t>& scratch) const;

private:
    void cut(const pixman_box32_t& box);
    void add(const Tile& tile);
    void keepFew();

    std::vector<Tile> tiles_;
};

// Takes `cut` out of `boxes` (disjoint or not): what of each is left, as at most four boxes
// around the cut. `scratch` is room for the work: where it holds too few for that, `boxes`
// are left whole, which is more than what is left, never less.
void subtractBox(std::vector<pixman_box32_t>& boxes, const pixman_box32_t& cut, std::vector<pixman_box32_t>& scratch);

}  // namespace toolbox
