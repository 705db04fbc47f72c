/*
 * Builds the headless window from controls that carry test drivers, and forwards the drivers'
 * right clicks and menu choices into the window's handlers. The constructor hands the base a maker
 * whose every product is the matching Memory class, which lets each typed getter downcast what the
 * base returns; it also records which lists have a popup menu. Popup driving takes two calls:
 * RightClick selects the row and runs the menu's open handler, then ChooseOpenItem runs the chosen
 * item's handler, both on the caller's thread.
 */
#include "testing/memory_window.h"

#include <memory>
#include <utility>

namespace roomdesk {

namespace {

// Makes every control with its test drivers.
class DriverControls final : public HeadlessWindow::ControlMaker {
public:
    std::unique_ptr<ListStore> List(int columns) const override {
        return std::make_unique<MemoryListView>(columns);
    }
    std::unique_ptr<HeadlessStatusBar> Status() const override {
        return std::make_unique<MemoryStatusBar>();
    }
    std::unique_ptr<HeadlessEditBox> Edit(Text text) const override {
        return std::make_unique<MemoryEditBox>(std::move(text));
    }
    std::unique_ptr<HeadlessComboBox> Combo(std::vector<ComboItem> items) const override {
        return std::make_unique<MemoryComboBox>(std::move(items));
    }
    std::unique_ptr<HeadlessCheckBox> Check(bool checked) const override {
        return std::make_unique<MemoryCheckBox>(checked);
    }
    std::unique_ptr<HeadlessPictureBox> Picture() const override {
        return std::make_unique<MemoryPictureBox>();
    }
    std::unique_ptr<HeadlessTimer> Clock(int period) const override {
        return std::make_unique<MemoryTimer>(period);
    }
    std::unique_ptr<HeadlessControl> Plain() const override {
        return std::make_unique<MemoryControl>();
    }
};

}  // namespace

MemoryWindow::MemoryWindow(const WindowLayout& layout) : HeadlessWindow(layout, DriverControls()) {
    for (const ControlSpec& shape : layout.controls) {
        // Controls with an empty popupMenu get no entry, so PopupMenuOf aborts for them.
        if (!shape.popupMenu.empty()) popupMenus_.emplace(shape.name, shape.popupMenu);
    }
}

// The workers are stopped here, in the derived destructor, before the members and the base's
// controls that they may touch are destroyed.
MemoryWindow::~MemoryWindow() { Workers().StopAll(); }

MemoryListView& MemoryWindow::List(ListId id) {
    // The downcast holds only because DriverControls builds every list as a MemoryListView; each
    // getter below relies on the same pairing with its maker method.
    return static_cast<MemoryListView&>(HeadlessWindow::List(id));
}

MemoryStatusBar& MemoryWindow::Status(StatusBarId id) {
    return static_cast<MemoryStatusBar&>(HeadlessWindow::Status(id));
}

MemoryEditBox& MemoryWindow::Edit(EditBoxId id) {
    return static_cast<MemoryEditBox&>(HeadlessWindow::Edit(id));
}

MemoryComboBox& MemoryWindow::Combo(ComboBoxId id) {
    return static_cast<MemoryComboBox&>(HeadlessWindow::Combo(id));
}

MemoryCheckBox& MemoryWindow::Check(CheckBoxId id) {
    return static_cast<MemoryCheckBox&>(HeadlessWindow::Check(id));
}

MemoryPictureBox& MemoryWindow::Picture(PictureBoxId id) {
    return static_cast<MemoryPictureBox&>(HeadlessWindow::Picture(id));
}

MemoryTimer& MemoryWindow::Clock(TimerId id) {
    return static_cast<MemoryTimer&>(HeadlessWindow::Clock(id));
}

MemoryControl& MemoryWindow::Button(ButtonId id) {
    return static_cast<MemoryControl&>(HeadlessWindow::Button(id));
}

Control& MemoryWindow::Get(std::string_view name) { return Controls().FindAny(name); }

void MemoryWindow::ShowMessage(const Text& text) {
    {
        std::lock_guard lock(mutex_);
        // The text is recorded before the base runs the hook, so a hook that reads Messages
        // already sees it. The lock is released first, so the hook may call back into the window.
        messages_.push_back(text);
    }
    HeadlessWindow::ShowMessage(text);
}

std::vector<Text> MemoryWindow::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

const std::string& MemoryWindow::PopupMenuOf(ListId list) const {
    // The list is looked up before the popup-menu check; the result of that lookup is not kept.
    Controls().Find(list);
    auto menu = popupMenus_.find(list.name);
    if (menu == popupMenus_.end()) {
        AbortOnControlLookup(list.name, "list view with a popup menu", {});
    }
    return menu->second;
}

bool MemoryWindow::ChoosePopupItem(ListId list, std::string_view item) {
    // With no row selected, the row passed is one that RightClick treats as the empty area below
    // the rows.
    RightClick(list, List(list).SelectedRow());
    return ChooseOpenItem(list, item);
}

void MemoryWindow::RightClick(ListId list, int row) {
    const std::string& menu = PopupMenuOf(list);
    List(list).Select(row);
    // The menu is looked up before the selection changes, so a list without a menu aborts with its
    // selection untouched; a menu with no open handler opens without running anything.
    if (const MenuRegistry::Handler opener = MenuOpenHandler(menu)) opener();
}

bool MemoryWindow::ChooseOpenItem(ListId list, std::string_view item) {
    const MenuRegistry::Handler handler = MenuItemHandler(PopupMenuOf(list), item);
    // A null handler gives false and nothing runs.
    if (!handler) return false;
    handler();
    return true;
}

}  // namespace roomdesk
