#include "quickdraw/RegionTable.h"

namespace toolbox {

RgnHandle RegionTable::make() {
    auto region = std::make_unique<Region>();
    auto handle = reinterpret_cast<RgnHandle>(region.get());
    regions_.emplace(handle, std::move(region));
    return handle;
}

Region* RegionTable::find(RgnHandle handle) {
    auto it = regions_.find(handle);
    return it == regions_.end() ? nullptr : it->second.get();
}

std::vector<RgnHandle> RegionTable::handles() const {
    std::vector<RgnHandle> all;
    for (const auto& [handle, region] : regions_) all.push_back(handle);
    return all;
}

const Region* RegionTable::read(RgnHandle handle) const {
    if (handle == gray()) return &windows_.gray();
    auto it = regions_.find(handle);
    return it == regions_.end() ? nullptr : it->second.get();
}

}  // namespace toolbox
