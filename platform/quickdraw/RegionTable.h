// The regions that RgnHandles name: those made by NewRgn, and the desktop's. A handle is a
// number that is never reused, so a handle kept past DisposeRgn names nothing.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "QuickDraw.h"
#include "core/OpaqueRef.h"
#include "quickdraw/Region.h"

namespace toolbox {

class RegionTable {
public:
    // `gray` is the desktop's region, kept by its owner (the window manager) as it changes.
    explicit RegionTable(const Region& gray) : gray_(gray) {}

    RgnHandle make();
    void dispose(RgnHandle handle) { regions_.erase(Handle::idOf(handle)); }
    // Null for a handle that names no region; the desktop's region is read-only.
    Region* find(RgnHandle handle);
    const Region* read(RgnHandle handle) const;
    // Every region NewRgn made that is not yet disposed.
    std::vector<RgnHandle> handles() const;
    RgnHandle gray() const { return Handle::of(kGray); }

private:
    using Handle = OpaqueRef<RgnHandle>;
    static constexpr uint32_t kGray = 1;

    const Region& gray_;
    std::unordered_map<uint32_t, std::unique_ptr<Region>> regions_;
    uint32_t lastId_ = kGray;
};

}  // namespace toolbox
