#include "quickdraw/ColourMap.h"

#include <algorithm>

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

int64_t areaOf(const pixman_box32_t& b) { return int64_t(b.x2 - b.x1) * (b.y2 - b.y1); }

// The pieces of `from` around `cut`, which meets it: above, below, left, right.
template <typename Out>
void around(const pixman_box32_t& from, const pixman_box32_t& cut, Out&& out) {
    const pixman_box32_t met = intersection(from, cut);
    const pixman_box32_t pieces[4] = {{from.x1, from.y1, from.x2, met.y1},
                                      {from.x1, met.y2, from.x2, from.y2},
                                      {from.x1, met.y1, met.x1, met.y2},
                                      {met.x2, met.y1, from.x2, met.y2}};
    for (const auto& p : pieces)
        if (!isEmpty(p)) out(p);
}

// One box for two that meet along a whole edge, if they do.
bool joined(const pixman_box32_t& a, const pixman_box32_t& b, pixman_box32_t& out) {
    if (a.y1 == b.y1 && a.y2 == b.y2 && (a.x2 == b.x1 || b.x2 == a.x1)) {
        out = {std::min(a.x1, b.x1), a.y1, std::max(a.x2, b.x2), a.y2};
        return true;
    }
    if (a.x1 == b.x1 && a.x2 == b.x2 && (a.y2 == b.y1 || b.y2 == a.y1)) {
        out = {a.x1, std::min(a.y1, b.y1), a.x2, std::max(a.y2, b.y2)};
        return true;
    }
    return false;
}

}  // namespace

void subtractBox(std::vector<pixman_box32_t>& boxes, const pixman_box32_t& cut, std::vector<pixman_box32_t>& scratch) {
    // Past its room, the boxes stay as they are: more than what is left, never less.
    if (boxes.size() * 4 > scratch.capacity()) return;
    scratch.clear();
    for (const auto& b : boxes) {
        if (isEmpty(intersection(b, cut)))
            scratch.push_back(b);
        else
            around(b, cut, [&](const pixman_box32_t& p) { scratch.push_back(p); });
    }
    boxes.swap(scratch);
}

ColourMap::ColourMap() {
    // A box cut by another leaves four at most, and one comes in.
    tiles_.reserve(4 * kMostTiles + 1);
}

void ColourMap::cut(const pixman_box32_t& box) {
    // In place, from the back: the pieces go at the end, past the tiles still to be cut.
    for (size_t i = tiles_.size(); i-- > 0;) {
        const Tile t = tiles_[i];
        if (isEmpty(intersection(t.box, box))) continue;
        tiles_[i] = tiles_.back();
        tiles_.pop_back();
        around(t.box, box, [&](const pixman_box32_t& p) { tiles_.push_back({p, t.pixel}); });
    }
}

void ColourMap::add(const Tile& tile) {
    Tile t = tile;
    // A tile joined to a neighbour may now meet another one.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            pixman_box32_t both;
            if (tiles_[i].pixel != t.pixel || !joined(tiles_[i].box, t.box, both)) continue;
            t.box = both;
            tiles_[i] = tiles_.back();
            tiles_.pop_back();
            again = true;
            break;
        }
    }
    tiles_.push_back(t);
}

void ColourMap::keepFew() {
    if (tiles_.size() <= kMostTiles) return;
    std::nth_element(tiles_.begin(), tiles_.begin() + kMostTiles, tiles_.end(),
                     [](const Tile& a, const Tile& b) { return areaOf(a.box) > areaOf(b.box); });
    tiles_.resize(kMostTiles);
}

void ColourMap::paint(const pixman_box32_t& box, uint32_t pixel) {
    if (isEmpty(box)) return;
    cut(box);
    add({box, pixel});
    keepFew();
}

void ColourMap::forget(const pixman_box32_t& box) {
    if (isEmpty(box)) return;
    cut(box);
    keepFew();
}

void ColourMap::take(const ColourMap& other, const pixman_box32_t& box) {
    if (isEmpty(box)) return;
    cut(box);
    keepFew();
    for (const Tile& t : other.tiles_) {
        const pixman_box32_t part = intersection(t.box, box);
        if (isEmpty(part)) continue;
        add({part, t.pixel});
        keepFew();
    }
}

void ColourMap::removeSame(const ColourMap& other, std::vector<pixman_box32_t>& boxes,
                           std::vector<pixman_box32_t>& scratch) const {
    for (const Tile& a : tiles_)
        for (const Tile& b : other.tiles_) {
            if (boxes.empty()) return;
            if (a.pixel != b.pixel) continue;
            const pixman_box32_t same = intersection(a.box, b.box);
            if (!isEmpty(same)) subtractBox(boxes, same, scratch);
        }
}

void ColourMap::removeColour(uint32_t pixel, std::vector<pixman_box32_t>& boxes,
                             std::vector<pixman_box32_t>& scratch) const {
    for (const Tile& t : tiles_) {
        if (boxes.empty()) return;
        if (t.pixel == pixel) subtractBox(boxes, t.box, scratch);
    }
}

}  // namespace toolbox
