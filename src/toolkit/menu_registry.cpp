/*
 * Keeps item handlers keyed by the pair (menu, item text) and open handlers keyed by menu name.
 * Both start empty when the layout registers them, and the setters replace them. Any set or lookup
 * of an unregistered key aborts the process.
 */
#include "toolkit/menu_registry.h"

#include "toolkit/window.h"

namespace roomdesk {

namespace {

[[noreturn]] void AbortOnItem(std::string_view menu, std::string_view item) {
    // Joins the pair as "menu / item", so the abort message names both.
    AbortOnControlLookup(std::string(menu) + " / " + std::string(item), "menu item", {});
}

}  // namespace

// emplace leaves an existing entry as it is, so registering a menu twice keeps the handler it
// already has.
void MenuRegistry::AddMenu(std::string_view menu) { openers_.emplace(menu, nullptr); }

void MenuRegistry::AddItem(std::string_view menu, std::string_view item) {
    items_.emplace(ItemKey(menu, item), nullptr);
}

void MenuRegistry::SetItemHandler(MenuItemId item, Handler handler) {
    auto it = items_.find(ItemKey(item.menu.name, item.text));
    if (it == items_.end()) AbortOnItem(item.menu.name, item.text);
    it->second = std::move(handler);
}

void MenuRegistry::SetOpenHandler(MenuId menu, Handler handler) {
    auto it = openers_.find(menu.name);
    if (it == openers_.end()) AbortOnControlLookup(menu.name, "menu", {});
    it->second = std::move(handler);
}

MenuRegistry::Handler MenuRegistry::ItemHandler(std::string_view menu,
                                                std::string_view item) const {
    auto it = items_.find(ItemKey(menu, item));
    if (it == items_.end()) AbortOnItem(menu, item);
    return it->second;
}

MenuRegistry::Handler MenuRegistry::OpenHandler(std::string_view menu) const {
    auto it = openers_.find(menu);
    if (it == openers_.end()) AbortOnControlLookup(menu, "menu", {});
    return it->second;
}

}  // namespace roomdesk
