// The regions that RgnHandles name: those made by NewRgn, and the desktop's.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "QuickDraw.h"
#include "quickdraw/Region.h"
#include "windows/WindowManager.h"

namespace toolbox {

class RegionTable {
public:
    explicit RegionTable(const WindowManager& windows) : windows_(windows) {}

    RgnHandle make();
    void dispose(RgnHandle handle) { regions_.erase(handle); }
    // Null for a handle that names no region; the desktop's region is read-only.
    Region* find(RgnHandle handle);
    const Region* read(RgnHandle handle) const;
    // Every region NewRgn made that is not yet disposed.
    std::vector<RgnHandle> handles() const;
    RgnHandle gray() const { return reinterpret_cast<RgnHandle>(const_cast<Region*>(&windows_.gray())); }

private:
    const WindowManager& windows_;
    std::unordered_map<RgnHandle, std::unique_ptr<Region>> regions_;
};

}  // namespace toolbox
