/*
 * Exercises MemoryWindow, which holds the main window's controls in memory. Each control of
 * MainWindowLayout must exist under its kind with the layout's starting state. Lookups by an
 * unknown name or the wrong kind abort with a message naming the control, and popup items run
 * handlers keyed by menu and item text. Messages, waits, worker threads and button clicks are
 * checked against the rules the logic relies on. Text on controls is compared in the system code
 * page, so expectations pass through Utf8ToAnsi.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/memory_window.h"
#include "text/encoding.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;

TEST(MemoryWindowTest, MainWindowHasEveryControlOfTheLayoutUnderItsKind) {
    MemoryWindow window;
    for (const ControlSpec& shape : MainWindowLayout().controls) {
        // SCOPED_TRACE puts the control's name on any failure inside the loop, since the checks
        // themselves do not name it.
        SCOPED_TRACE(std::string(shape.name));
        switch (shape.kind) {
            case ControlKind::ListView:
                EXPECT_EQ(window.List(ListId(shape.name)).ColumnCount(),
                          static_cast<int>(shape.columns.size()));
                // Every list view must be in report mode and carry exactly the layout's column
                // count.
                EXPECT_EQ(window.List(ListId(shape.name)).Mode(), ListView::ViewMode::Report);
                break;
            case ControlKind::ComboBox:
                EXPECT_EQ(window.Combo(ComboBoxId(shape.name)).ItemCount(),
                          static_cast<int>(shape.items.size()));
                // Combo boxes start with nothing selected, whatever items the layout lists.
                EXPECT_EQ(window.Combo(ComboBoxId(shape.name)).SelectedIndex(), -1);
                break;
            case ControlKind::Timer:
                EXPECT_EQ(window.Clock(TimerId(shape.name)).Period(), shape.period);
                // continue, not break: Get aborts on a timer (the death test below shows it), so
                // the visibility and enabled checks after the switch must be skipped for timers.
                continue;
            case ControlKind::CheckBox:
                EXPECT_EQ(window.Check(CheckBoxId(shape.name)).IsChecked(), shape.checked);
                break;
            case ControlKind::EditBox:
                EXPECT_EQ(window.Edit(EditBoxId(shape.name)).GetText(), Utf8ToAnsi(shape.text));
                break;
            case ControlKind::StatusBar:
                // Status bars start with no text and picture boxes with no picture; the
                // expectation does not depend on the layout.
                EXPECT_EQ(window.Status(StatusBarId(shape.name)).GetText(), "");
                break;
            case ControlKind::PictureBox:
                EXPECT_EQ(window.Picture(PictureBoxId(shape.name)).PictureCount(), 0);
                break;
            case ControlKind::Button:
                // A push button has no state of its own to compare; the lookup alone aborts if the
                // name is missing or names another kind.
                window.Button(ButtonId(shape.name));
                break;
            // Tab controls and labels are checked only through the generic visibility and enabled
            // checks below.
            case ControlKind::TabControl:
            case ControlKind::Label:
                break;
        }
        EXPECT_EQ(window.Get(shape.name).IsVisible(), shape.visible);
        // Every control reached here starts enabled, while its visibility follows the layout.
        EXPECT_TRUE(window.Get(shape.name).IsEnabled());
    }
}

// The logic reads and selects combo items in the system code page.
TEST(MemoryWindowTest, ComboItemsArriveAsText) {
    MemoryWindow window;
    MemoryComboBox& interval = window.Combo(ComboBoxId("组合框2"));
    // Selecting by "30" lands on the item shown as "30分钟", and that item's value is the number 30,
    // not its index.
    ASSERT_TRUE(interval.SelectByText(Utf8ToAnsi("30")));
    EXPECT_EQ(interval.GetText(), Utf8ToAnsi("30分钟"));
    EXPECT_EQ(interval.ItemValue(interval.SelectedIndex()), 30);

    MemoryComboBox& period = window.Combo(ComboBoxId("组合框3"));
    ASSERT_TRUE(period.SelectByText(Utf8ToAnsi("季度排名")));
    EXPECT_EQ(period.ItemValue(period.SelectedIndex()), 4);
    // Typed text that only begins an item's text selects nothing, so the value read through the
    // selected index comes back as -1.
    period.Type(Utf8ToAnsi("季度"));
    EXPECT_EQ(period.ItemValue(period.SelectedIndex()), -1) << "typed text matching no item";
}

TEST(MemoryWindowDeathTest, UnknownNamesAndWrongKindsAbortWithTheName) {
    MemoryWindow window;
    // Each abort message names the control asked for; for a wrong kind it also names the kind
    // asked for and the kind found.
    EXPECT_DEATH(window.List(ListId("超级列表框10")), "no list view named \"超级列表框10\"");
    EXPECT_DEATH(window.Status(StatusBarId("超级列表框1")),
                 "\"超级列表框1\": asked for status bar, found list view");
    EXPECT_DEATH(window.Edit(EditBoxId("组合框2")), "asked for edit box, found combo box");
    EXPECT_DEATH(window.Get("时钟1"), "\"时钟1\": asked for control, found timer");
    EXPECT_DEATH(window.Clock(TimerId("时钟3")), "no timer named \"时钟3\"");
    EXPECT_DEATH(window.Button(ButtonId("标签1")), "asked for push button, found label");
    // A menu item is spelled as the layout spells it, mnemonic '&' included.
    EXPECT_DEATH(window.SetMenuHandler({MenuId("菜单2"), "更新排名"}, [] {}), "菜单2 / 更新排名");
    // Choosing a popup item on this list aborts with a message about its popup menu instead of
    // returning false.
    EXPECT_DEATH(window.ChoosePopupItem(ListId("超级列表框1"), "更新排名"), "popup menu");
}

TEST(MemoryWindowTest, PopupItemsRunTheirHandlersOnTheirListOnly) {
    MemoryWindow window;
    std::vector<std::string> ran;
    // Handlers are keyed by menu and item text, and which menu a list's popup uses comes from the
    // layout; the 菜单 handler below never runs because neither list chosen here uses that menu.
    window.SetMenuHandler({MenuId("菜单2"), "&更新排名"}, [&] { ran.push_back("week update"); });
    window.SetMenuHandler({MenuId("菜单"), "更新排名"}, [&] { ran.push_back("day update"); });
    window.SetMenuHandler({MenuId("cd5"), "打入冷宫"}, [&] { ran.push_back("removal"); });

    EXPECT_TRUE(window.ChoosePopupItem(ListId("超级列表框4"), "&更新排名"));
    EXPECT_TRUE(window.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));
    // An item with no handler set makes ChoosePopupItem return false without running anything.
    EXPECT_FALSE(window.ChoosePopupItem(ListId("超级列表框9"), "检查后宫")) << "no handler set";
    EXPECT_EQ(ran, (std::vector<std::string>{"week update", "removal"}));

    // A null handler removes the earlier one, so the same choice then returns false.
    window.SetMenuHandler({MenuId("菜单2"), "&更新排名"}, nullptr);
    EXPECT_FALSE(window.ChoosePopupItem(ListId("超级列表框4"), "&更新排名"));
}

TEST(MemoryWindowTest, MessagesAreRecordedInOrderAndTheHookSeesEach) {
    MemoryWindow window;
    std::vector<int> pictureCountAtMessage;
    // The hook runs after the message is appended, since the back of Messages is already that
    // text. It runs at the moment of the call, so it sees the picture count of that time: 0 before
    // SetPicture, 1 after.
    window.SetMessageHook([&](const Text& text) {
        EXPECT_EQ(window.Messages().back(), text);
        pictureCountAtMessage.push_back(window.Picture(PictureBoxId("图片框1")).PictureCount());
    });
    window.ShowMessage("one");
    window.Picture(PictureBoxId("图片框1")).SetPicture("img");
    // An empty message is still recorded and still reaches the hook.
    window.ShowMessage("");
    EXPECT_EQ(window.Messages(), (std::vector<Text>{"one", ""}));
    EXPECT_EQ(pictureCountAtMessage, (std::vector<int>{0, 1}));
}

TEST(MemoryWindowTest, WaitSleepsThroughTheSleeperOnlyForPositiveTimes) {
    MemoryWindow window;
    const auto start = std::chrono::steady_clock::now();
    // Without SetSleeper, Wait blocks the calling thread for the given number of milliseconds.
    window.Wait(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms) << "the default wait really waits";

    std::vector<std::chrono::milliseconds> slept;
    window.SetSleeper([&](std::chrono::milliseconds ms) { slept.push_back(ms); });
    // Only positive times reach the sleeper: of 1000, 0, -5 and 1, the 0 and -5 are dropped.
    for (int ms : {1000, 0, -5, 1}) window.Wait(ms);
    EXPECT_EQ(slept, (std::vector<std::chrono::milliseconds>{1000ms, 1ms}));
}

TEST(MemoryWindowTest, WorkersAreOffTheWindowThreadAndEndWithTheWindow) {
    // Starts true, so a worker that never ran cannot pass the check below.
    std::atomic<bool> onWindowThread = true;
    std::atomic<bool> stopped = false;
    // Declared outside the block so the handle can still be inspected after the window is
    // destroyed.
    WorkerHandle worker;
    {
        MemoryWindow window;
        EXPECT_TRUE(window.OnWindowThread());
        worker = window.StartThread([&] {
            // Read from inside the worker, so it reports on the worker's thread, not the test's.
            onWindowThread = window.OnWindowThread();
            while (!ThisWorkerStopToken().stop_requested()) std::this_thread::sleep_for(1ms);
            // Controls still exist while the window joins its workers.
            window.Status(StatusBarId("状态条1")).SetText("stopped");
            stopped = true;
        });
        EXPECT_TRUE(worker.Running());
    }
    EXPECT_FALSE(onWindowThread);
    // stopped is already true once the window's destructor returns. The destructor therefore
    // requested the stop and joined the worker while the status bar the worker writes to still
    // existed.
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(worker.Running());
}

TEST(MemoryWindowTest, ButtonsObeyTheirEnabledState) {
    MemoryWindow window;
    int logins = 0;
    // The click handler is set through the generic control, and the click is made through the
    // button lookup.
    window.Get("按钮4").SetClickHandler([&] { ++logins; });
    EXPECT_TRUE(window.Button(ButtonId("按钮4")).Click());
    window.Get("按钮4").SetEnabled(false);
    // A disabled button reports the click as not made and does not call the handler, so the count
    // stays at 1.
    EXPECT_FALSE(window.Button(ButtonId("按钮4")).Click());
    EXPECT_EQ(logins, 1);
}

}  // namespace
}  // namespace roomdesk
