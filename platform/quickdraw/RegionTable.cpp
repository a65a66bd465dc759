/*
 * Gives each new region the next number and looks regions up by it, null standing for a number not
 * in the map.
 */
#include "quickdraw/RegionTable.h"

namespace toolbox {

RgnHandle RegionTable::make() {
    // Counted up first, so the first region gets 2 and 1 stays the desktop's.
    regions_.emplace(++lastId_, std::make_unique<Region>());
    return Handle::of(lastId_);
}

Region* RegionTable::find(RgnHandle handle) {
    auto it = regions_.find(Handle::idOf(handle));
    return it == regions_.end() ? nullptr : it->second.get();
}

const Region* RegionTable::read(RgnHandle handle) const {
    // The desktop's region is not in the map, so find() cannot reach it.
    if (handle == gray()) return &gray_;
    auto it = regions_.find(Handle::idOf(handle));
    return it == regions_.end() ? nullptr : it->second.get();
}

std::vector<RgnHandle> RegionTable::handles() const {
    std::vector<RgnHandle> all;
    for (const auto& entry : regions_) all.push_back(Handle::of(entry.first));
    return all;
}

}  // namespace toolbox
