/*
 * Looks up, deletes and matches menu items by their number from 1, with the range check kept in
 * item() for the other methods to lean on.
 */
#include "menus/Menu.h"

namespace toolbox {

namespace {
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

const Menu::Item* Menu::item(int index) const {
    return index >= 1 && index <= count() ? &items_[static_cast<size_t>(index - 1)] : nullptr;
}

bool Menu::choosable(int index) const {
    const Item* i = item(index);
    return i && i->enabled && !i->separator();
}

void Menu::deleteItem(int index) {
    if (item(index)) items_.erase(items_.begin() + (index - 1));
}

int Menu::itemWithKey(char key) const {
    // Items without a Command key hold 0, which a key of 0 would otherwise match.
    if (!key) return 0;
    for (int i = 1; i <= count(); ++i)
        if (choosable(i) && upper(item(i)->key) == upper(key)) return i;
    return 0;
}

}  // namespace toolbox
