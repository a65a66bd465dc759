// What a resource file holds: menu bars, menus, alerts and icons by number, read from text that
// may come from anywhere and is trusted in nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ToolboxTypes.h"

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

// A small picture of the program for the desktop (its task list, its window switcher),
// written in the file as rows of text: '#' a white pixel, '.' a black one.
struct IconResource {
    SInt16 id = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // a8r8g8b8, row by row, all opaque
};

struct ResourceFile {
    // Bounds on what a file may hold, so that no input makes parsing or the resources made
    // from it grow without limit.
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr int kMaxDepth = 8;
    static constexpr size_t kMaxText = 255;
    static constexpr size_t kMaxMenuBars = 8;
    static constexpr size_t kMaxMenusInBar = 16;
    static constexpr size_t kMaxMenus = 32;
    static constexpr size_t kMaxItems = 64;
    static constexpr size_t kMaxAlerts = 16;
    static constexpr size_t kMaxAlertItems = 16;
    static constexpr int kMaxAlertSize = 2048;
    static constexpr size_t kMaxIcons = 4;
    static constexpr size_t kMaxIconSize = 64;

    // The resources in `text` (JSON), or nothing with a message saying where and why not.
    static std::optional<ResourceFile> parse(std::string_view text, std::string& error);

    std::map<SInt16, std::vector<SInt16>> menuBars;
    std::map<SInt16, MenuResource> menus;
    std::map<SInt16, AlertResource> alerts;
    std::map<SInt16, IconResource> icons;
};

}  // namespace toolbox
