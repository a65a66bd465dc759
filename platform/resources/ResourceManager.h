// The program's resources: menu bars, menus, alerts and icons by number, read from the resource
// file embedded in the executable, or from data handed over (tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resources/ResourceFile.h"

namespace toolbox {

class ResourceManager {
public:
    // The resources built into the executable; none when it was built without any.
    ResourceManager();

    // Replaces every resource with those in `text`; on failure keeps none and says why.
    bool load(std::string_view text, std::string& error);

    const std::vector<SInt16>* menuBar(SInt16 id) const;
    const MenuResource* menu(SInt16 id) const;
    const AlertResource* alert(SInt16 id) const;
    const IconResource* icon(SInt16 id) const;
    // The icon the desktop shows for the program; null when the file has none.
    const IconResource* programIcon() const { return icon(kProgramIcon); }

    static constexpr SInt16 kProgramIcon = 128;

private:
    ResourceFile file_;
};

}  // namespace toolbox
