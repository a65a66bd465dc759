// The regions that RgnHandles name: those made by NewRgn, and the desktop's. A handle is a
// number that is never reused, so a handle kept past DisposeRgn names nothing.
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
    void dispose(RgnHandle handle) { regions_.erase(idOf(handle)); }
    // Null for a handle that names no region; the desktop's region is read-only.
    Region* find(RgnHandle handle);
    const Region* read(RgnHandle handle) const;
    // Every region NewRgn made that is not yet disposed.
    std::vector<RgnHandle> handles() const;
    RgnHandle gray() const { return handleOf(kGray); }

private:
    static constexpr uint32_t kGray = 1;
    static uint32_t idOf(RgnHandle handle);
    static RgnHandle handleOf(uint32_t id);

    const WindowManager& windows_;
    std::unordered_map<uint32_t, std::unique_ptr<Region>> regions_;
    uint32_t lastId_ = kGray;
};

}  // namespace toolbox
