// One menu: its number, title and items. Items are numbered from 1, as the Toolbox counts them.
#pragma once

#include <string>
#include <vector>

#include "Menus.h"
#include "resources/ResourceFile.h"

namespace toolbox {

class Menu {
public:
    using Item = MenuItemResource;

    Menu(SInt16 id, std::string title, std::vector<Item> items)
        : id_(id), title_(std::move(title)), items_(std::move(items)) {}
    explicit Menu(const MenuResource& r) : Menu(r.id, r.title, r.items) {}

    SInt16 id() const { return id_; }
    const std::string& title() const { return title_; }
    MenuRef ref() const { return reinterpret_cast<MenuRef>(const_cast<Menu*>(this)); }

    int count() const { return static_cast<int>(items_.size()); }
    // Null outside 1..count().
    const Item* item(int index) const;
    // Whether choosing the item means anything: it exists, is enabled and is no separator.
    bool choosable(int index) const;
    // Later items move up by one; a number outside 1..count() deletes nothing.
    void deleteItem(int index);
    // The first choosable item whose Command-key equivalent is `key`, letters of either
    // case alike; 0 for none.
    int itemWithKey(char key) const;

private:
    SInt16 id_;
    std::string title_;
    std::vector<Item> items_;
};

}  // namespace toolbox
