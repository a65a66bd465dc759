/*
 * Runs the menus: makes them from resources, installs lists of them in the bar, and turns a mouse
 * drag or a key into a menu result. Painting goes through the compositor: a change updates the
 * state, then recomposes the area touched, and the overlay callback paints from that state. So
 * state must be changed before repaint() is called. While a menu is down the window manager is
 * told which area it covers, and itemUnderMouse_ is 0 whenever no menu is down.
 */
#include "menus/MenuManager.h"

#include <cerrno>
#include <string>

namespace toolbox {

namespace {

// Must match the position of the Quit item in makeApplicationMenu.
constexpr int kQuitItem = 1;

Menu makeApplicationMenu() {
    const std::string name = program_invocation_short_name;
    return Menu(MenuManager::kApplicationMenu, name, {MenuItemResource{"Quit " + name, 'Q', true}});
}

// Menu number in the high half, item number in the low half.
SInt32 menuResult(SInt16 id, int item) {
    // The casts through UInt16 keep a negative number from spreading its sign bits. Menu 129, item
    // 3 gives 0x00810003.
    return static_cast<SInt32>(static_cast<UInt32>(static_cast<UInt16>(id)) << 16 | static_cast<UInt16>(item));
}

}  // namespace

MenuManager::MenuManager(Screen& screen, WindowManager& windows, Compositor& compositor, EventLoop& events,
                         const ResourceManager& resources, FontSource font)
    : screen_(screen),
      windows_(windows),
      compositor_(compositor),
      events_(events),
      resources_(resources),
      font_(std::move(font)),
      applicationMenu_(makeApplicationMenu()),
      bar_(font_) {
    // The callback holds `this`, so the manager must stay at one address for as long as the
    // compositor may call it.
    compositor_.setOverlay([this](const Canvas& s, const Region& clip) { paint(s, clip); });
    windows_.reserveMenuBar(barRect());
    install();
    // Not painted yet: the program may hide the bar before anything shows.
    compositor_.recompose(Region::fromRect(screen_.bounds()));
}

Rect MenuManager::barRect() const {
    const Rect& s = screen_.bounds();
    return Rect{s.top, s.left, static_cast<SInt16>(s.top + kBarHeight), s.right};
}

void MenuManager::hideBar() {
    if (!barVisible_) return;
    // Cleared before recomposing, because paint() tests it to leave the bar out.
    barVisible_ = false;
    windows_.reserveMenuBar(Rect{0, 0, 0, 0});
    // Calls the compositor directly: repaint() does nothing once the bar is hidden.
    compositor_.recompose(Region::fromRect(barRect()));
}

void MenuManager::showBar() {
    if (barVisible_) return;
    barVisible_ = true;
    windows_.reserveMenuBar(barRect());
    compositor_.recompose(Region::fromRect(barRect()));
}

void MenuManager::screenChanged() {
    windows_.reserveMenuBar(barVisible_ ? barRect() : Rect{0, 0, 0, 0});
    // Installing again drops the title boxes, which were laid out for the old bar rectangle.
    install();
}

void MenuManager::setAquaLayout(bool on) {
    aquaLayout_ = on;
    // Changes the bar's menus without repainting; drawMenuBar shows the result.
    install();
}

Handle MenuManager::newMenuBar(SInt16 id) {
    const std::vector<SInt16>* ids = resources_.menuBar(id);
    if (!ids) return nullptr;
    auto list = std::make_unique<MenuList>();
    for (SInt16 menuId : *ids) {
        auto& made = menus_[menuId];
        // Lists that name the same menu share one Menu, so an item deleted from it is gone from
        // all of them.
        if (!made) {
            const MenuResource* r = resources_.menu(menuId);
            if (!r) return nullptr;
            made = std::make_unique<Menu>(*r);
        }
        list->menus.push_back(made.get());
    }
    // The handle is the address of masterPointer, which points back to its own list. Each list is
    // allocated separately, so handles stay valid as lists_ grows.
    list->masterPointer = reinterpret_cast<Ptr>(list.get());
    lists_.push_back(std::move(list));
    return &lists_.back()->masterPointer;
}

bool MenuManager::setMenuBar(Handle handle) {
    for (const auto& list : lists_)
        if (&list->masterPointer == handle) {
            installed_ = list.get();
            install();
            return true;
        }
    return false;
}

void MenuManager::install() {
    std::vector<Menu*> menus;
    if (aquaLayout_) menus.push_back(&applicationMenu_);
    if (installed_) menus.insert(menus.end(), installed_->menus.begin(), installed_->menus.end());
    bar_.install(std::move(menus), barRect());
}

void MenuManager::drawMenuBar() { repaint(Region::fromRect(barRect())); }

// The application menu is held back, so the program cannot reach it by its number.
Menu* MenuManager::menu(SInt16 id) const { return id == kApplicationMenu ? nullptr : bar_.find(id); }

Menu* MenuManager::find(MenuRef ref) const {
    for (const auto& [id, m] : menus_)
        if (m->ref() == ref) return m.get();
    return nullptr;
}

void MenuManager::highlight(SInt16 id) {
    // Read before the change, since the old title has to be repainted along with the new one.
    const SInt16 was = bar_.highlighted();
    // A hidden bar shows nothing to repaint, and need not lay its titles out.
    if (bar_.highlight(id) && barVisible_) repaint(bar_.titleArea(was, id));
}

pixman_box32_t MenuManager::titleBox(SInt16 id) const { return bar_.titleBox(id); }

pixman_box32_t MenuManager::itemBox(SInt16 id, int item) const {
    const Menu* m = bar_.find(id);
    // Lays out a temporary PullDown, so the answer does not depend on the menu being open.
    return m ? PullDown(*m, bar_.titleBox(id), font_(), screen_.bounds()).itemBox(item) : pixman_box32_t{0, 0, 0, 0};
}

SInt32 MenuManager::select(Point start) {
    if (!barVisible_) return 0;
    // The starting point is treated as a first mouse event, so the menu under it opens before any
    // further input arrives.
    MouseInput mouse{MouseInput::Phase::down, start.h, start.v, {}};
    for (;;) {
        followMouse(mouse.x, mouse.y);
        // Tested after followMouse, so that the point of release decides the item.
        if (mouse.phase == MouseInput::Phase::up) break;
        // Shows the latest changes before waiting for the next mouse event.
        compositor_.presentPending();
        mouse = events_.nextMouse();
    }
    // Taken before close(), which discards the menu and the item number. Release outside the items
    // leaves item 0, which is not choosable, so id becomes 0.
    const SInt16 id = pulledDown_ && pulledDown_->menu().choosable(itemUnderMouse_) ? pulledDown_->menu().id() : 0;
    const int item = itemUnderMouse_;
    close();
    if (id == kApplicationMenu) runApplicationCommand(item);
    if (id == 0 || id == kApplicationMenu) {
        // Without a result for the program the title goes dark here; after a real choice it stays
        // highlighted until a later change.
        highlight(0);
        return 0;
    }
    return menuResult(id, item);
}

void MenuManager::followMouse(int x, int y) {
    // Moving off the titles leaves the open menu as it is, and returning to its own title does not
    // open it again.
    if (const Menu* m = bar_.titleAt(x, y); m && (!pulledDown_ || &pulledDown_->menu() != m)) pullDown(*m);
    const int item = pulledDown_ ? pulledDown_->itemAt(x, y) : 0;
    // With no menu down both numbers are 0, so this return also guards the uses of pulledDown_
    // below.
    if (item == itemUnderMouse_) return;
    Region changed = Region::fromBox(pulledDown_->itemBox(itemUnderMouse_));
    changed.unite(Region::fromBox(pulledDown_->itemBox(item)));
    itemUnderMouse_ = item;
    repaint(changed);
}

void MenuManager::pullDown(const Menu& menu) {
    // The old menu's box must be taken before emplace replaces it, or its pixels would not be
    // repainted.
    Region changed = pulledDown_ ? Region::fromBox(pulledDown_->box()) : Region();
    pulledDown_.emplace(menu, bar_.titleBox(menu.id()), font_(), screen_.bounds());
    // The old number counted items of the previous menu.
    itemUnderMouse_ = 0;
    changed.unite(Region::fromBox(pulledDown_->box()));
    if (const SInt16 was = bar_.highlighted(); bar_.highlight(menu.id())) changed.unite(bar_.titleArea(was, menu.id()));
    windows_.cover(Region::fromBox(pulledDown_->box()));
    repaint(changed);
}

void MenuManager::close() {
    if (!pulledDown_) return;
    // Copied before the reset, which destroys the box. The repaint comes after it, so that paint()
    // no longer draws the menu.
    const Region covered = Region::fromBox(pulledDown_->box());
    pulledDown_.reset();
    itemUnderMouse_ = 0;
    windows_.cover(Region());
    repaint(covered);
    compositor_.presentPending();
}

SInt32 MenuManager::key(char character) {
    // Searches in bar order and the first match wins: in the Aqua layout Ctrl+Q reaches the
    // application menu before any menu of the program. A hidden bar does not stop keys from
    // working.
    for (const Menu* m : bar_.menus()) {
        const int item = m->itemWithKey(character);
        if (!item) continue;
        if (m->id() == kApplicationMenu) {
            runApplicationCommand(item);
            return 0;
        }
        highlight(m->id());
        return menuResult(m->id(), item);
    }
    return 0;
}

void MenuManager::runApplicationCommand(int item) {
    // Quit goes to the program as the quit Apple event, so that it quits its own way.
    if (item == kQuitItem) events_.postQuit();
}

void MenuManager::repaint(const Region& area) {
    if (barVisible_ && !area.empty()) compositor_.recompose(area);
}

void MenuManager::paint(const Canvas& screen, const Region& clip) const {
    if (!barVisible_) return;
    bar_.paint(screen, clip);
    // Painted after the bar, because the top row of the menu's frame lies on the bar's bottom
    // line.
    if (pulledDown_) pulledDown_->paint(screen, clip, font_(), itemUnderMouse_);
}

}  // namespace toolbox
