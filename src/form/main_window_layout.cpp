/*
 * Holds the main window's form as constexpr tables: parent pages, list columns, combo items and
 * popup menus all feed one array of control specs, which MainWindowLayout hands out as a single
 * WindowLayout. Named stamps each entry's name and kind from its typed identity, so an entry's
 * kind always agrees with the identity it uses. The per-period page titles, selector items and
 * menus are derived from the period table through PerPeriod lambdas rather than spelled out here.
 * Everything is built at compile time.
 */
#include "form/main_window_layout.h"

#include <array>

#include "period/period_table.h"

namespace roomdesk {

namespace {

// kWindow's empty tab name stands for the window itself.
constexpr ParentPage kWindow{"", 0};
// Page indices count from 0 in the order of kMainPages: 0 is 设置, 1 is 排行, 2 is 房管.
constexpr ParentPage kSettingsPage{kMainTabs.name, 0};
constexpr ParentPage kRankingPage{kMainTabs.name, 1};
constexpr ParentPage kAdminPage{kMainTabs.name, 2};
// Indices into the period tab control's pages, whose titles come from kPeriodPages.
constexpr ParentPage kDayParent{kPeriodTabs.name, 0};
constexpr ParentPage kWeekParent{kPeriodTabs.name, 1};
constexpr ParentPage kMonthParent{kPeriodTabs.name, 2};
constexpr ParentPage kQuarterParent{kPeriodTabs.name, 3};

// The control of that identity, its name and kind taken from the identity.
template <ControlKind K>
constexpr ControlSpec Named(ControlId<K> id, ControlSpec shape) {
    // Both fields are overwritten, so a name or kind written in the shape has no effect.
    // Designated initializers in a shape must follow ControlSpec's member order, as C++ requires.
    shape.name = id.name;
    shape.kind = K;
    return shape;
}

constexpr std::string_view kMainPages[] = {"设置", "排行", "房管"};
// Each page of the period tab control is titled with its period's page title.
constexpr auto kPeriodPages =
    PerPeriod<std::string_view>([](const RankPeriod& period) { return period.pageTitle; });

// In kControls the shown lists use the even-numbered arrays and the work lists the odd-numbered
// ones: day 2 and 1, week 4 and 3, month 6 and 5, quarter 8 and 7.
constexpr ListColumnSpec kColumns1[] = {{"排名", 45}, {"土豪ID", 100}, {"星豆", 45}};
constexpr ListColumnSpec kColumns2[] = {{"日排名", 50}, {"土豪ID", 120}, {"星豆", 50}};
constexpr ListColumnSpec kColumns3[] = {{"排名", 50}, {"土豪ID", 100}, {"星豆", 50}};
constexpr ListColumnSpec kColumns4[] = {{"周排名", 50}, {"土豪ID", 120}, {"星豆", 50}};
constexpr ListColumnSpec kColumns5[] = {{"排名", 50}, {"ID", 50}, {"星豆", 50}};
constexpr ListColumnSpec kColumns6[] = {{"月排名", 50}, {"土豪ID", 120}, {"星豆", 50}};
constexpr ListColumnSpec kColumns7[] = {{"D", 50}, {"D", 50}, {"D", 50}};
constexpr ListColumnSpec kColumns8[] = {{"季排名", 50}, {"土豪ID", 120}, {"星豆", 50}};
// Column 0 holds the administrator's uid and has no width, so the owner does not see it.
constexpr ListColumnSpec kColumns9[] = {{"ID", 0}, {"名称", 110}, {"任命时间", 110}};

// Each item's value is its interval in minutes, which is what kIntervalBox's items carry.
constexpr ComboItemSpec kIntervalItems[] = {{"1分钟", 1},   {"2分钟", 2},   {"5分钟", 5},
                                            {"10分钟", 10}, {"30分钟", 30}, {"60分钟", 60}};
// The period selector offers one item per period, its value the period's seltype.
constexpr auto kPeriodItems = PerPeriod<ComboItemSpec>([](const RankPeriod& period) {
    return ComboItemSpec{period.selectorItem, period.seltype};
});
// Fifty-eight items; the first has value 1 and every other has 0. The skin box that lists them is
// placed off-view.
constexpr ComboItemSpec kSkinItems[] = {
    {"皮肤1", 1},  {"皮肤2", 0},  {"皮肤3", 0},  {"皮肤4", 0},  {"皮肤5", 0},  {"皮肤6", 0},
    {"皮肤7", 0},  {"皮肤8", 0},  {"皮肤9", 0},  {"皮肤10", 0}, {"皮肤11", 0}, {"皮肤12", 0},
    {"皮肤13", 0}, {"皮肤14", 0}, {"皮肤15", 0}, {"皮肤16", 0}, {"皮肤17", 0}, {"皮肤18", 0},
    {"皮肤19", 0}, {"皮肤20", 0}, {"皮肤21", 0}, {"皮肤22", 0}, {"皮肤23", 0}, {"皮肤24", 0},
    {"皮肤25", 0}, {"皮肤26", 0}, {"皮肤27", 0}, {"皮肤28", 0}, {"皮肤29", 0}, {"皮肤30", 0},
    {"皮肤31", 0}, {"皮肤32", 0}, {"皮肤33", 0}, {"皮肤34", 0}, {"皮肤35", 0}, {"皮肤36", 0},
    {"皮肤37", 0}, {"皮肤38", 0}, {"皮肤39", 0}, {"皮肤40", 0}, {"皮肤41", 0}, {"皮肤42", 0},
    {"皮肤43", 0}, {"皮肤44", 0}, {"皮肤45", 0}, {"皮肤46", 0}, {"皮肤47", 0}, {"皮肤48", 0},
    {"皮肤49", 0}, {"皮肤50", 0}, {"皮肤51", 0}, {"皮肤52", 0}, {"皮肤53", 0}, {"皮肤54", 0},
    {"皮肤55", 0}, {"皮肤56", 0}, {"皮肤57", 0}, {"皮肤58", 0}};

// Each period's menu: its update item, then its grant item.
using PeriodMenuItems = std::array<std::string_view, 2>;
// The item texts are read from the period's update and grant item identities, so each menu
// displays exactly the text those identities hold.
constexpr auto kPeriodMenuItems = PerPeriod<PeriodMenuItems>([](const RankPeriod& period) {
    return PeriodMenuItems{period.page.updateItem.text, period.page.grantItem.text};
});
// kRosterCheckItem's text first, then kRosterRemoveItem's.
constexpr std::string_view kRosterMenuItems[] = {kRosterCheckItem.text, kRosterRemoveItem.text};

// The periods' menus in the order of the table, then the roster's.
constexpr auto kMenus = [] {
    std::array<MenuSpec, kPeriodCount + 1> menus{};
    // Each period's menu is named after its update item's menu, the same name its shown list gives
    // as popupMenu in kControls.
    for (std::size_t i = 0; i < kPeriodCount; ++i) {
        menus[i] = {kRankPeriods[i].page.updateItem.menu.name, kPeriodMenuItems[i]};
    }
    menus[kPeriodCount] = {kRosterMenu.name, kRosterMenuItems};
    return menus;
}();

// One control per entry, in the order of the pages; positions are relative to the parent page.
// clang-format off
constexpr ControlSpec kControls[] = {
    Named(kMainTabs, {.parent = kWindow, .place = {0, -2, 552, 416},
     .pages = kMainPages}),

    // Page "设置".
    Named(kAccountLabel, {.parent = kSettingsPage, .place = {8, 32, 32, 24},
     .text = "帐号："}),
    Named(kAccountBox, {.parent = kSettingsPage, .place = {40, 32, 88, 24}}),
    Named(kPasswordLabel, {.parent = kSettingsPage, .place = {8, 64, 32, 24},
     .text = "密码："}),
    Named(kPasswordBox, {.parent = kSettingsPage, .place = {40, 64, 88, 24},
     .password = true}),
    Named(kCaptchaBox, {.parent = kSettingsPage,
     .place = {8, 97, 120, 48}}),
    Named(kLoginButton, {.parent = kSettingsPage, .place = {76, 149, 52, 32},
     .text = "登录"}),
    Named(kCaptchaTextBox, {.parent = kSettingsPage, .place = {8, 153, 64, 24}}),
    Named(kIntervalBox, {.parent = kSettingsPage, .place = {136, 33, 80, 20},
     .items = kIntervalItems}),
    Named(kPeriodBox, {.parent = kSettingsPage, .place = {136, 65, 80, 20},
     .items = kPeriodItems}),
    Named(kRefreshSwitch, {.parent = kSettingsPage,
     .place = {136, 100, 72, 15}, .text = "开启定时"}),
    Named(kStatusBarSwitch, {.parent = kSettingsPage,
     .place = {136, 128, 80, 26}, .text = "显示排行榜\r\n状态条"}),
    Named(kSkinBox, {.parent = kSettingsPage, .place = {232, 40, 64, 20},
     .offView = true, .items = kSkinItems}),
    Named(kSkinButton, {.parent = kSettingsPage, .place = {232, 64, 64, 32},
     .text = "更换皮肤", .offView = true}),

    // Page "排行".
    Named(kPeriodTabs, {.parent = kRankingPage,
     .place = {0, 20, 232, 172}, .pages = kPeriodPages}),
    Named(kRankStatusBar, {.parent = kRankingPage,
     .place = {0, 170, 224, 20}}),

    // Page "当天" of 高级选择夹1: shown list, work list, finish button, two buttons without a
    // handler, the refresh timer and a timer without a handler.
    Named(kDayPeriod.page.shownList, {.parent = kDayParent, .place = {0, 0, 600, 150},
     .columns = kColumns2, .popupMenu = kDayPeriod.page.updateItem.menu.name}),
    Named(kDayPeriod.page.workList, {.parent = kDayParent,
     .place = {520, 16, 288, 405}, .offView = true, .columns = kColumns1}),
    Named(kDayPeriod.page.finishButton, {.parent = kDayParent, .place = {352, 216, 56, 40},
     .offView = true}),
    Named(kDayIdleButton, {.parent = kDayParent, .place = {296, 216, 40, 24},
     .text = "更新", .offView = true}),
    Named(kDaySpareButton, {.parent = kDayParent, .place = {408, 216, 64, 40},
     .offView = true}),
    Named(kRefreshTimer, {.parent = kDayParent, .period = 0}),
    Named(kIdleTimer, {.parent = kDayParent, .period = 1000}),

    // Page "本周": shown list, work list, finish button, a button without a handler.
    Named(kWeekPeriod.page.shownList, {.parent = kWeekParent, .place = {0, 0, 600, 150},
     .columns = kColumns4, .popupMenu = kWeekPeriod.page.updateItem.menu.name}),
    Named(kWeekPeriod.page.workList, {.parent = kWeekParent,
     .place = {472, 13, 288, 248}, .offView = true, .columns = kColumns3}),
    Named(kWeekPeriod.page.finishButton, {.parent = kWeekParent, .place = {400, 165, 48, 32},
     .offView = true}),
    Named(kWeekIdleButton, {.parent = kWeekParent, .place = {416, 221, 32, 32},
     .offView = true}),

    // Page "本月": shown list, work list, finish button.
    Named(kMonthPeriod.page.shownList, {.parent = kMonthParent,
     .place = {0, 0, 600, 150}, .columns = kColumns6, .popupMenu = kMonthPeriod.page.updateItem.menu.name}),
    Named(kMonthPeriod.page.workList, {.parent = kMonthParent,
     .place = {456, 21, 312, 296}, .offView = true, .columns = kColumns5}),
    Named(kMonthPeriod.page.finishButton, {.parent = kMonthParent, .place = {376, 165, 56, 56},
     .offView = true}),

    // Page "季度": shown list, work list, finish button.
    Named(kQuarterPeriod.page.shownList, {.parent = kQuarterParent,
     .place = {0, 0, 600, 150}, .columns = kColumns8, .popupMenu = kQuarterPeriod.page.updateItem.menu.name}),
    Named(kQuarterPeriod.page.workList, {.parent = kQuarterParent,
     .place = {464, 109, 320, 304}, .offView = true, .columns = kColumns7}),
    Named(kQuarterPeriod.page.finishButton, {.parent = kQuarterParent, .place = {376, 277, 88, 40},
     .offView = true}),

    // Page "房管".
    Named(kRosterList, {.parent = kAdminPage,
     .place = {0, 20, 392, 176}, .columns = kColumns9, .popupMenu = kRosterMenu.name}),
    Named(kRosterStatus, {.parent = kAdminPage, .place = {0, 170, 224, 20}}),
};
// clang-format on

constexpr WindowLayout kMainWindow{
    .caption = "roomdesk",
    .width = 227,
    .height = 215,
    .controls = kControls,
    .menus = kMenus,
};

}  // namespace

// Returns a reference to a constexpr object with static storage, so callers may keep it, and the
// spans into the tables above, for the whole program.
const WindowLayout& MainWindowLayout() { return kMainWindow; }

}  // namespace roomdesk
