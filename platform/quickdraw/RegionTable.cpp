#include "quickdraw/RegionTable.h"

#include <bit>

namespace toolbox {

uint32_t RegionTable::idOf(RgnHandle handle) { return static_cast<uint32_t>(std::bit_cast<uintptr_t>(handle)); }

RgnHandle RegionTable::handleOf(uint32_t id) { return std::bit_cast<RgnHandle>(static_cast<uintptr_t>(id)); }

RgnHandle RegionTable::make() {
    regions_.emplace(++lastId_, std::make_unique<Region>());
    return handleOf(lastId_);
}

Region* RegionTable::find(RgnHandle handle) {
    auto it = regions_.find(idOf(handle));
    return it == regions_.end() ? nullptr : it->second.get();
}

const Region* RegionTable::read(RgnHandle handle) const {
    if (handle == gray()) return &windows_.gray();
    auto it = regions_.find(idOf(handle));
    return it == regions_.end() ? nullptr : it->second.get();
}

std::vector<RgnHandle> RegionTable::handles() const {
    std::vector<RgnHandle> all;
    for (const auto& entry : regions_) all.push_back(handleOf(entry.first));
    return all;
}

}  // namespace toolbox
