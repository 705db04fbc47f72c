/*
 * Builds an in-memory window from a WindowLayout. Each control spec becomes a memory control
 * registered under its name, and timers are added through AddTimer. Each list with a popup menu is
 * mapped to that menu, and every menu and item is registered without a handler. The typed lookups
 * downcast what the registry finds. The drivers copy a handler out under mutex_ and call it after
 * the lock is released, and the destructor stops and joins the workers.
 */
#include "toolkit/memory_window.h"

#include "text/encoding.h"

namespace roomdesk {

namespace {

// Returns nullptr only for a timer, which the constructor then registers through AddTimer. Tab
// controls, labels and buttons get a plain MemoryControl. Texts from the layout pass through
// Utf8ToAnsi.
std::unique_ptr<Control> MakeControl(const ControlSpec& shape) {
    switch (shape.kind) {
        case ControlKind::ListView:
            // The list's column count is the number of column specs in its layout entry.
            return std::make_unique<MemoryListView>(static_cast<int>(shape.columns.size()));
        case ControlKind::StatusBar:
            return std::make_unique<MemoryStatusBar>();
        case ControlKind::EditBox:
            return std::make_unique<MemoryEditBox>(Utf8ToAnsi(shape.text));
        case ControlKind::ComboBox: {
            std::vector<ComboItem> items;
            items.reserve(shape.items.size());
            for (const ComboItemSpec& item : shape.items) {
                items.push_back({Utf8ToAnsi(item.text), item.value});
            }
            return std::make_unique<MemoryComboBox>(std::move(items));
        }
        case ControlKind::CheckBox:
            return std::make_unique<MemoryCheckBox>(shape.checked);
        case ControlKind::PictureBox:
            return std::make_unique<MemoryPictureBox>();
        case ControlKind::Timer:
            return nullptr;
        case ControlKind::TabControl:
        case ControlKind::Label:
        case ControlKind::Button:
            break;
    }
    return std::make_unique<MemoryControl>();
}

}  // namespace

MemoryWindow::MemoryWindow(const WindowLayout& layout)
    : windowThread_(std::this_thread::get_id()),
      sleeper_([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {
    for (const ControlSpec& shape : layout.controls) {
        if (std::unique_ptr<Control> control = MakeControl(shape)) {
            control->SetVisible(shape.visible);
            controls_.Add(shape.name, shape.kind, std::move(control));
        } else {
            controls_.AddTimer(shape.name, std::make_unique<MemoryTimer>(shape.period));
        }
        // Only controls that have a popup menu are entered here, so PopupMenuOf aborts for any
        // other list.
        if (!shape.popupMenu.empty()) popupMenus_.emplace(shape.name, shape.popupMenu);
    }
    for (const MenuSpec& menu : layout.menus) {
        menus_.AddMenu(menu.name);
        for (std::string_view item : menu.items) menus_.AddItem(menu.name, item);
    }
}

// Runs in the destructor body, before any member is destroyed, so no worker outlives the controls
// it may touch.
MemoryWindow::~MemoryWindow() { workers_.StopAll(); }

MemoryListView& MemoryWindow::List(ListId id) {
    // The downcast relies on MakeControl having built a MemoryListView for each list view; the
    // lookup aborts on a name of another kind.
    return static_cast<MemoryListView&>(controls_.Find(id));
}

MemoryStatusBar& MemoryWindow::Status(StatusBarId id) {
    return static_cast<MemoryStatusBar&>(controls_.Find(id));
}

MemoryEditBox& MemoryWindow::Edit(EditBoxId id) {
    return static_cast<MemoryEditBox&>(controls_.Find(id));
}

MemoryComboBox& MemoryWindow::Combo(ComboBoxId id) {
    return static_cast<MemoryComboBox&>(controls_.Find(id));
}

MemoryCheckBox& MemoryWindow::Check(CheckBoxId id) {
    return static_cast<MemoryCheckBox&>(controls_.Find(id));
}

MemoryPictureBox& MemoryWindow::Picture(PictureBoxId id) {
    return static_cast<MemoryPictureBox&>(controls_.Find(id));
}

MemoryTimer& MemoryWindow::Clock(TimerId id) {
    return static_cast<MemoryTimer&>(controls_.Find(id));
}

Control& MemoryWindow::Get(std::string_view name) { return controls_.FindAny(name); }

MemoryControl& MemoryWindow::Button(ButtonId id) {
    return static_cast<MemoryControl&>(controls_.Find(id));
}

void MemoryWindow::SetMenuHandler(MenuItemId item, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    menus_.SetItemHandler(item, std::move(handler));
}

void MemoryWindow::SetMenuOpenHandler(MenuId menu, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    menus_.SetOpenHandler(menu, std::move(handler));
}

const std::string& MemoryWindow::PopupMenuOf(ListId list) const {
    // Called only for its check, with the result discarded: an unknown list name, or one of
    // another kind, aborts here before the popup-menu lookup.
    controls_.Find(list);
    auto menu = popupMenus_.find(list.name);
    if (menu == popupMenus_.end()) {
        AbortOnControlLookup(list.name, "list view with a popup menu", {});
    }
    return menu->second;
}

bool MemoryWindow::ChoosePopupItem(ListId list, std::string_view item) {
    // With no row selected this passes -1, which RightClick treats as the empty area below the
    // rows.
    RightClick(list, List(list).SelectedRow());
    return ChooseOpenItem(list, item);
}

void MemoryWindow::RightClick(ListId list, int row) {
    const std::string& menu = PopupMenuOf(list);
    // The selection is set before the open handler runs, so the handler sees the clicked row.
    List(list).Select(row);
    std::function<void()> opener;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called after the lock is released. std::mutex
        // is not recursive, so an open handler that sets a menu handler would otherwise deadlock.
        opener = menus_.OpenHandler(menu);
    }
    if (opener) opener();
}

bool MemoryWindow::ChooseOpenItem(ListId list, std::string_view item) {
    const std::string& menu = PopupMenuOf(list);
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // ItemHandler aborts for an item the menu lacks. An item that has no handler gives an
        // empty function, and this returns false.
        handler = menus_.ItemHandler(menu, item);
    }
    if (!handler) return false;
    handler();
    return true;
}

void MemoryWindow::ShowMessage(const Text& text) {
    std::function<void(const Text&)> hook;
    {
        std::lock_guard lock(mutex_);
        // The text is recorded before the hook runs, so a hook that reads Messages() already sees
        // it.
        messages_.push_back(text);
        hook = messageHook_;
    }
    if (hook) hook(text);
}

std::vector<Text> MemoryWindow::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void MemoryWindow::SetMessageHook(std::function<void(const Text&)> hook) {
    std::lock_guard lock(mutex_);
    messageHook_ = std::move(hook);
}

void MemoryWindow::Wait(int ms) {
    if (ms <= 0) return;
    // The sleeper is copied under the lock, so a SetSleeper from another thread never changes the
    // function while it sleeps.
    Sleeper sleeper;
    {
        std::lock_guard lock(mutex_);
        sleeper = sleeper_;
    }
    sleeper(std::chrono::milliseconds(ms));
}

void MemoryWindow::SetSleeper(Sleeper sleeper) {
    std::lock_guard lock(mutex_);
    sleeper_ = std::move(sleeper);
}

// The window's thread is the one that ran the constructor.
bool MemoryWindow::OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }

WorkerHandle MemoryWindow::StartThread(std::function<void()> routine) {
    return workers_.Start(std::move(routine));
}

}  // namespace roomdesk
