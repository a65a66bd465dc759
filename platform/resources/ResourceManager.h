// The program's resources: menu bars, menus and alerts by number, read from the resource
// file embedded in the executable, or from data handed over (tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "MacTypes.h"

namespace toolbox {

struct MenuItemResource {
    std::string text;  // empty for a separator
    char key = 0;      // the Command-key equivalent, 0 for none
    bool enabled = true;
    bool separator() const { return text.empty(); }
};

struct MenuResource {
    SInt16 id = 0;
    std::string title;
    std::vector<MenuItemResource> items;
};

struct AlertItemResource {
    enum class Kind { button, text } kind = Kind::text;
    std::string text;
    Rect bounds{};  // in the alert's local coordinates
};

struct AlertResource {
    SInt16 id = 0;
    Rect bounds{};  // size of the alert; the Dialog Manager centres it on the main screen
    std::vector<AlertItemResource> items;
};

class ResourceManager {
public:
    // The resources built into the executable.
    ResourceManager();

    // Replaces every resource with those in `text`; on failure keeps none and says why.
    bool load(std::string_view text, std::string& error);

    const std::vector<SInt16>* menuBar(SInt16 id) const;
    const MenuResource* menu(SInt16 id) const;
    const AlertResource* alert(SInt16 id) const;

private:
    std::unordered_map<SInt16, std::vector<SInt16>> menuBars_;
    std::unordered_map<SInt16, MenuResource> menus_;
    std::unordered_map<SInt16, AlertResource> alerts_;
};

}  // namespace toolbox
