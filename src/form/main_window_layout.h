// The main window as data: every control with its kind, page, place, size, texts and state as the
// form creates it, every list column, combo item and popup menu. The headless window and the Qt
// window are both built from this one table.
//
// Texts here are UTF-8 (names, captions, headers, item texts, menu items); the windows convert
// them once when they build their controls, and every text that the logic later reads through the
// toolkit is Text in the system code page.
//
// The table holds the form. The window's created event then fills the account boxes, fetches the
// captcha, selects the interval and the period in the two combo boxes, stops the refresh timer
// and hides the ranking status bar.
//
// Every control and menu of the form has its identity here, but for each ranking period's lists,
// menu and finish button, which the table of periods holds (period/period_table.h) with the
// period's page title and selector item; the table spells every name through an identity alone.
#pragma once

#include <span>
#include <string_view>

#include "toolkit/control_id.h"

namespace roomdesk {

// The control's parent: page `page` (from 0) of the tab control `tab`; an empty `tab` is the
// window itself.
struct ParentPage {
    std::string_view tab{};
    int page = 0;
};

// Position relative to the parent page and size, in pixels.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ListColumnSpec {
    std::string_view header{};
    int width = 0;  // 0: a hidden column
};

// The columns of every ranking list, work list or shown: the label ("第一名" to "第十名", empty on
// a gift row), the viewer's nickname and the amount (of a gift row, or the viewer's total).
inline constexpr int kRankLabelColumn = 0;
inline constexpr int kRankNicknameColumn = 1;
inline constexpr int kRankAmountColumn = 2;
// The roster's column that holds the administrator's uid (hidden).
inline constexpr int kRosterUidColumn = 0;

struct ComboItemSpec {
    std::string_view text{};
    int value = 0;
};

struct ControlSpec {
    std::string_view name{};
    ControlKind kind = ControlKind::Label;
    ParentPage parent{};
    Placement place{};  // timers have none
    // The caption of a label, button or check box; the initial text of an edit box. A CR LF in
    // a check box's caption breaks it into two lines.
    std::string_view text{};
    // Beyond the window's visible area: it exists and works, but the user cannot see or reach it.
    // The off-view list views are list stores (liststore/) in every window.
    bool offView = false;
    bool visible = true;
    bool checked = false;                       // check box
    bool password = false;                      // edit box showing every character as '*'
    int period = 0;                             // timer, in ms; 0 stopped
    std::span<const std::string_view> pages{};  // tab control, in order
    std::span<const ListColumnSpec> columns{};  // list view (report mode)
    std::span<const ComboItemSpec> items{};     // combo box, in order
    std::string_view popupMenu{};               // list view: the menu a right-click pops up
};

// A popup menu; an '&' in an item marks the mnemonic letter and is not displayed.
struct MenuSpec {
    std::string_view name{};
    std::span<const std::string_view> items{};
};

struct WindowLayout {
    std::string_view caption{};
    int width = 0;  // outer size; the window is centred on the screen and cannot be resized
    int height = 0;
    std::span<const ControlSpec> controls{};
    std::span<const MenuSpec> menus{};
};

// The main window's controls.
// clang-format off
inline constexpr TabControlId kMainTabs{"选择夹1"};        // pages 设置, 排行, 房管
inline constexpr TabControlId kPeriodTabs{"高级选择夹1"};  // pages 当天, 本周, 本月, 季度

// Page 设置.
inline constexpr LabelId kAccountLabel{"标签1"};
inline constexpr LabelId kPasswordLabel{"标签2"};
inline constexpr EditBoxId kAccountBox{"编辑框1"};
inline constexpr EditBoxId kPasswordBox{"编辑框2"};
inline constexpr EditBoxId kCaptchaTextBox{"编辑框3"};
inline constexpr PictureBoxId kCaptchaBox{"图片框1"};
inline constexpr ButtonId kLoginButton{"按钮4"};
inline constexpr ComboBoxId kIntervalBox{"组合框2"};  // item value: minutes
inline constexpr ComboBoxId kPeriodBox{"组合框3"};    // item value: the period's seltype
inline constexpr CheckBoxId kRefreshSwitch{"选择框1"};
inline constexpr CheckBoxId kStatusBarSwitch{"选择框3"};
inline constexpr ComboBoxId kSkinBox{"组合框1"};
inline constexpr ButtonId kSkinButton{"按钮5"};

// Page 排行.
inline constexpr StatusBarId kRankStatusBar{"状态条1"};
inline constexpr TimerId kRefreshTimer{"时钟1"};
inline constexpr TimerId kIdleTimer{"时钟2"};          // no handler
inline constexpr ButtonId kDayIdleButton{"按钮1"};     // no handler
inline constexpr ButtonId kDaySpareButton{"按钮3"};    // no handler
inline constexpr ButtonId kWeekIdleButton{"按钮7"};    // no handler

// Page 房管.
inline constexpr ListId kRosterList{"超级列表框9"};
inline constexpr StatusBarId kRosterStatus{"状态条2"};
inline constexpr MenuId kRosterMenu{"cd5"};
inline constexpr MenuItemId kRosterCheckItem{kRosterMenu, "检查后宫"};
inline constexpr MenuItemId kRosterRemoveItem{kRosterMenu, "打入冷宫"};
// clang-format on

const WindowLayout& MainWindowLayout();

// The caption of every message box.
inline constexpr std::string_view kMessageCaption = "信息：";
// A popup menu opens at the mouse position moved this many pixels right and down.
inline constexpr int kPopupMenuOffset = 3;

}  // namespace roomdesk
