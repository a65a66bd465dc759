// Any bytes at all go to the resource file parser: it must neither crash nor allocate without
// bound (libFuzzer's memory limit), and what it accepts must keep within its bounds.
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/ResourceFile.h"

using toolbox::ResourceFile;

namespace {

// Parses each input once, then checks what the parser promises about the result: a refusal comes
// with a message, and an accepted file keeps its limits and its references between resources. A
// broken promise traps, which libFuzzer reports as a crash, and unlike assert this still works
// with NDEBUG defined.
void require(bool holds) {
    if (!holds) __builtin_trap();
}

void checkText(const std::string& s) { require(s.size() <= ResourceFile::kMaxText); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto file = ResourceFile::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!file) {
        require(!error.empty());
        return 0;
    }
    require(file->menus.size() <= ResourceFile::kMaxMenus && file->alerts.size() <= ResourceFile::kMaxAlerts &&
            file->menuBars.size() <= ResourceFile::kMaxMenuBars);
    // A bar refers to its menus by ID, and each must exist in the same file.
    for (const auto& [id, bar] : file->menuBars) {
        require(bar.size() <= ResourceFile::kMaxMenusInBar);
        for (SInt16 menu : bar) require(file->menus.contains(menu));
    }
    for (const auto& [id, menu] : file->menus) {
        require(menu.id == id && !menu.title.empty() && menu.items.size() <= ResourceFile::kMaxItems);
        checkText(menu.title);
        for (const auto& item : menu.items) checkText(item.text);
    }
    for (const auto& [id, alert] : file->alerts) {
        require(alert.id == id && alert.items.size() <= ResourceFile::kMaxAlertItems);
        // Items are measured from the alert's top left corner: with left 100 and right 400 the
        // width is 300, so an item whose right is 301 fails.
        const int width = alert.bounds.right - alert.bounds.left, height = alert.bounds.bottom - alert.bounds.top;
        require(width > 0 && height > 0 && width <= ResourceFile::kMaxAlertSize);
        for (const auto& item : alert.items) {
            checkText(item.text);
            require(item.bounds.right <= width && item.bounds.bottom <= height);
        }
    }
    require(file->icons.size() <= ResourceFile::kMaxIcons);
    // The signs are tested first because the casts would turn a negative side into a huge number.
    // A 32 by 16 icon must hold exactly 512 pixels.
    for (const auto& [id, icon] : file->icons)
        require(icon.id == id && icon.width > 0 && icon.height > 0 &&
                size_t(icon.width) <= ResourceFile::kMaxIconSize && size_t(icon.height) <= ResourceFile::kMaxIconSize &&
                icon.pixels.size() == size_t(icon.width) * size_t(icon.height));
    return 0;
}
