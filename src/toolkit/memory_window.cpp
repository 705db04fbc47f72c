#include "toolkit/memory_window.h"

#include <cstdio>
#include <cstdlib>

#include "text/encoding.h"

namespace roomdesk {

namespace {

std::unique_ptr<Control> MakeControl(const ControlSpec& shape) {
    switch (shape.kind) {
        case ControlKind::ListView:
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
        Entry entry{shape.kind, MakeControl(shape), nullptr};
        if (entry.control) {
            entry.control->SetVisible(shape.visible);
        } else {
            entry.timer = std::make_unique<MemoryTimer>(shape.period);
        }
        if (!controls_.emplace(shape.name, std::move(entry)).second) {
            std::fprintf(stderr, "roomdesk: two controls are named \"%.*s\"\n",
                         static_cast<int>(shape.name.size()), shape.name.data());
            std::abort();
        }
        if (!shape.popupMenu.empty()) popupMenus_.emplace(shape.name, shape.popupMenu);
    }
    for (const MenuSpec& menu : layout.menus) {
        menuOpeners_.emplace(menu.name, nullptr);
        for (std::string_view item : menu.items) {
            menuItems_.emplace(MenuKey(menu.name, item), nullptr);
        }
    }
}

MemoryWindow::~MemoryWindow() { workers_.StopAll(); }

const MemoryWindow::Entry& MemoryWindow::Lookup(std::string_view name, ControlKind kind) const {
    auto it = controls_.find(name);
    if (it == controls_.end()) AbortOnControlLookup(name, ControlKindName(kind), {});
    if (it->second.kind != kind) {
        AbortOnControlLookup(name, ControlKindName(kind), ControlKindName(it->second.kind));
    }
    return it->second;
}

MemoryListView& MemoryWindow::List(ListId id) {
    return static_cast<MemoryListView&>(*Lookup(id.name, ControlKind::ListView).control);
}

MemoryStatusBar& MemoryWindow::Status(StatusBarId id) {
    return static_cast<MemoryStatusBar&>(*Lookup(id.name, ControlKind::StatusBar).control);
}

MemoryEditBox& MemoryWindow::Edit(EditBoxId id) {
    return static_cast<MemoryEditBox&>(*Lookup(id.name, ControlKind::EditBox).control);
}

MemoryComboBox& MemoryWindow::Combo(ComboBoxId id) {
    return static_cast<MemoryComboBox&>(*Lookup(id.name, ControlKind::ComboBox).control);
}

MemoryCheckBox& MemoryWindow::Check(CheckBoxId id) {
    return static_cast<MemoryCheckBox&>(*Lookup(id.name, ControlKind::CheckBox).control);
}

MemoryPictureBox& MemoryWindow::Picture(PictureBoxId id) {
    return static_cast<MemoryPictureBox&>(*Lookup(id.name, ControlKind::PictureBox).control);
}

MemoryTimer& MemoryWindow::Clock(TimerId id) { return *Lookup(id.name, ControlKind::Timer).timer; }

Control& MemoryWindow::Get(std::string_view name) {
    auto it = controls_.find(name);
    if (it == controls_.end()) AbortOnControlLookup(name, "control", {});
    if (!it->second.control)
        AbortOnControlLookup(name, "control", ControlKindName(it->second.kind));
    return *it->second.control;
}

MemoryControl& MemoryWindow::Button(ButtonId id) {
    return static_cast<MemoryControl&>(*Lookup(id.name, ControlKind::Button).control);
}

void MemoryWindow::SetMenuHandler(MenuItemId item, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    auto it = menuItems_.find(MenuKey(item.menu.name, item.text));
    if (it == menuItems_.end()) {
        AbortOnControlLookup(std::string(item.menu.name) + " / " + std::string(item.text),
                             "menu item", {});
    }
    it->second = std::move(handler);
}

void MemoryWindow::SetMenuOpenHandler(MenuId menu, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    auto it = menuOpeners_.find(menu.name);
    if (it == menuOpeners_.end()) AbortOnControlLookup(menu.name, "menu", {});
    it->second = std::move(handler);
}

const std::string& MemoryWindow::PopupMenuOf(ListId list) const {
    Lookup(list.name, ControlKind::ListView);
    auto menu = popupMenus_.find(list.name);
    if (menu == popupMenus_.end()) {
        AbortOnControlLookup(list.name, "list view with a popup menu", {});
    }
    return menu->second;
}

bool MemoryWindow::ChoosePopupItem(ListId list, std::string_view item) {
    RightClick(list, List(list).SelectedRow());
    return ChooseOpenItem(list, item);
}

void MemoryWindow::RightClick(ListId list, int row) {
    const std::string& menu = PopupMenuOf(list);
    List(list).Select(row);
    std::function<void()> opener;
    {
        std::lock_guard lock(mutex_);
        opener = menuOpeners_.find(menu)->second;
    }
    if (opener) opener();
}

bool MemoryWindow::ChooseOpenItem(ListId list, std::string_view item) {
    const std::string& menu = PopupMenuOf(list);
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        auto it = menuItems_.find(MenuKey(menu, item));
        if (it == menuItems_.end()) {
            AbortOnControlLookup(menu + " / " + std::string(item), "menu item", {});
        }
        handler = it->second;
    }
    if (!handler) return false;
    handler();
    return true;
}

void MemoryWindow::ShowMessage(const Text& text) {
    std::function<void(const Text&)> hook;
    {
        std::lock_guard lock(mutex_);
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

bool MemoryWindow::OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }

WorkerHandle MemoryWindow::StartThread(std::function<void()> routine) {
    return workers_.Start(std::move(routine));
}

}  // namespace roomdesk
