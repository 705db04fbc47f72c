// The popup menus of a window by identity: every item's handler and every menu's open handler,
// with the lookup that aborts on a menu or an item the window lacks (AbortOnControlLookup). It
// does no locking: a window that calls it from several threads guards it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/control_id.h"

namespace roomdesk {

class MenuRegistry {
public:
    using Handler = std::function<void()>;

    // A menu with its items, as the layout spells them; none of them has a handler yet.
    void AddMenu(std::string_view menu);
    void AddItem(std::string_view menu, std::string_view item);

    void SetItemHandler(MenuItemId item, Handler handler);
    void SetOpenHandler(MenuId menu, Handler handler);
    // The handlers as they are now; empty when none was set.
    Handler ItemHandler(std::string_view menu, std::string_view item) const;
    Handler OpenHandler(std::string_view menu) const;

private:
    using ItemKey = std::pair<std::string, std::string>;

    std::map<ItemKey, Handler> items_;                     // every item of every menu
    std::map<std::string, Handler, std::less<>> openers_;  // every menu
};

}  // namespace roomdesk
