// A window held in memory: the Window of every headless test. It is built from a WindowLayout
// (the main window's by default) and adds drivers through which a test plays the user: clicks,
// menu choices, row selection, typing, timer ticks; and sees what the user would see: messages,
// status texts, pictures.
//
// The window's thread is the thread that built it. Handlers run on the thread of the driver that
// fires them. There is no event queue: Yield does nothing, and Wait only sleeps.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "form/main_window_layout.h"
#include "toolkit/control_registry.h"
#include "toolkit/memory_controls.h"
#include "toolkit/memory_list_view.h"
#include "toolkit/menu_registry.h"
#include "toolkit/window.h"

namespace roomdesk {

class MemoryWindow final : public Window {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    explicit MemoryWindow(const WindowLayout& layout = MainWindowLayout());
    // Stops and joins every worker before any control goes.
    ~MemoryWindow() override;

    MemoryListView& List(ListId id) override;
    MemoryStatusBar& Status(StatusBarId id) override;
    MemoryEditBox& Edit(EditBoxId id) override;
    MemoryComboBox& Combo(ComboBoxId id) override;
    MemoryCheckBox& Check(CheckBoxId id) override;
    MemoryPictureBox& Picture(PictureBoxId id) override;
    MemoryTimer& Clock(TimerId id) override;
    // A push button, with its Click driver.
    MemoryControl& Button(ButtonId id) override;
    // Any control but a timer, whatever its kind, by the name the layout gives it: for a test
    // that walks the layout.
    Control& Get(std::string_view name);

    void SetMenuHandler(MenuItemId item, std::function<void()> handler) override;
    void SetMenuOpenHandler(MenuId menu, std::function<void()> handler) override;
    // Records the text and returns at once, after the message hook (if any) has run.
    void ShowMessage(const Text& text) override;
    void Yield() override {}
    // Sleeps through the sleeper: std::this_thread::sleep_for unless a test set another.
    void Wait(int ms) override;
    bool OnWindowThread() const override;
    WorkerHandle StartThread(std::function<void()> routine) override;

    // Test drivers and observers.
    // The user right-clicks the list on its selected row (or below the rows when none is
    // selected) and chooses `item` from its popup menu: RightClick, then ChooseOpenItem.
    bool ChoosePopupItem(ListId list, std::string_view item);
    // The user right-clicks the list on `row`, which becomes the selected row; a row outside
    // the list (-1 included) is the empty area below the rows, and no row stays selected. The
    // list's popup menu opens. A list without a menu aborts.
    void RightClick(ListId list, int row);
    // The user chooses `item` from the popup menu of the list, opened before; false when the
    // item has no handler. An item the menu lacks aborts.
    bool ChooseOpenItem(ListId list, std::string_view item);
    // Every message shown so far, oldest first.
    std::vector<Text> Messages() const;
    // Runs on the showing thread with each message, while the message box would be open.
    void SetMessageHook(std::function<void(const Text&)> hook);
    // Replaces the sleeper of Wait, e.g. by one that returns at once and adds up the time.
    void SetSleeper(Sleeper sleeper);
    // The workers started through StartThread, for a test that waits for them all.
    WorkerPool& Workers() { return workers_; }

private:
    const std::string& PopupMenuOf(ListId list) const;

    const std::thread::id windowThread_;
    ControlRegistry controls_;                                    // fixed once built
    std::map<std::string, std::string, std::less<>> popupMenus_;  // list -> menu
    mutable std::mutex mutex_;                                    // guards what follows
    MenuRegistry menus_;
    std::vector<Text> messages_;
    std::function<void(const Text&)> messageHook_;
    Sleeper sleeper_;
    WorkerPool workers_;
};

}  // namespace roomdesk
