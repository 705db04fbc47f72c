// The headless window with the drivers through which a test plays the user: clicks, menu
// choices, row selection, typing, timer ticks; and sees what the user would see: messages,
// status texts, pictures. It is the Window of every headless test.
//
// Handlers run on the thread of the driver that fires them.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "form/main_window_layout.h"
#include "headless/headless_window.h"
#include "testing/memory_controls.h"
#include "testing/memory_list_view.h"

namespace roomdesk {

class MemoryWindow final : public HeadlessWindow {
public:
    explicit MemoryWindow(const WindowLayout& layout = MainWindowLayout());
    // Stops and joins every worker before anything of the window goes.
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

    // Records the text, then runs the message hook (if any) and returns.
    void ShowMessage(const Text& text) override;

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
    // The workers started through StartThread, for a test that waits for them all.
    using HeadlessWindow::Workers;

private:
    const std::string& PopupMenuOf(ListId list) const;

    std::map<std::string, std::string, std::less<>> popupMenus_;  // list -> menu; fixed once built
    mutable std::mutex mutex_;                                    // guards what follows
    std::vector<Text> messages_;
};

}  // namespace roomdesk
