// The four ranking periods (day, week, month, quarter) in one constant table: each one's names,
// its page of the window with its lists, menu items and finish button, and what its update asks
// of the site and says. The form builds its period pages, the period selector and the ranking
// menus from it; the rankings, the grant items and the command line read it. It sits below the
// form, which the rankings build on, so that both read this one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/text_ops.h"
#include "toolkit/control_id.h"

namespace roomdesk {

// Which steps begin an update, and on which thread (see RankUpdates::StartRankUpdate).
enum class StartSteps {
    kOnWorker,        // the worker writes the start text and empties the work list itself
    kOnWindowThread,  // the start empties the work list and writes the start text
};

// How the pages of an update are found (see RankUpdates::RankUpdateWorker).
enum class PagePlan {
    kPlainPage,  // the day: the undated page decides which pages are listed
    kNumbered,   // pages 1 to the count that the first request shows
};

// How a response body becomes the page's Text. Both read the body up to its first NUL byte.
enum class BodyConversion {
    kUtf8Bytes,     // the body's bytes as UTF-8
    kTextThenUtf8,  // the body as a text first, then that text as UTF-8
};

// Which days the site counts in a period for a request dated D.
enum class PeriodSpan {
    kDay,      // D
    kWeek,     // the Monday-to-Sunday week holding D
    kMonth,    // D's month
    kQuarter,  // D's quarter: January to March, April to June, ...
};

// What a period's page of the ranking tabs holds: the ranking the owner sees, with its popup
// menu, and the off-view work list and finish button of an update.
struct PeriodPage {
    ListId shownList;
    ListId workList;
    MenuItemId updateItem;  // in the shown list's popup menu
    MenuItemId grantItem;   // the same menu
    ButtonId finishButton;
};

// One period. The texts are UTF-8, as in the window's layout, and are converted to the system
// code page when they are written. A request carries kDatePlaceholder wherever the date of the
// update goes.
struct RankPeriod {
    // On the command line and in the audit trail's record of a grant.
    std::string_view name;
    std::string_view pageTitle;     // its page of the ranking tabs
    std::string_view selectorItem;  // its item in the period selector, the timer's choice
    int seltype;                    // the query value, and the selector item's value
    PeriodSpan span;                // the days a dated request of it covers (period_days.h)
    PeriodPage page;
    std::string_view startStatus;
    std::string_view endStatus;
    StartSteps startSteps;
    std::string_view firstRequest;
    std::string_view pageRequest;  // the page number is appended
    PagePlan pagePlan;
    BodyConversion bodyConversion;
    int mergeSeed;  // empty rows that lead the merged work list
};

// Replaced in every request by the date of the update, YYYY-MM-DD; time1 and time2 always carry
// the same date.
inline constexpr std::string_view kDatePlaceholder = "{date}";

// clang-format off
inline constexpr RankPeriod kRankPeriods[] = {
    {.name = "day", .pageTitle = "当天", .selectorItem = "当天排名", .seltype = 1,
     .span = PeriodSpan::kDay,
     .page = {.shownList = ListId("超级列表框2"), .workList = ListId("超级列表框1"),
              .updateItem = {MenuId("菜单"), "更新排名"}, .grantItem = {MenuId("菜单"), "赐予房管"},
              .finishButton = ButtonId("按钮2")},
     .startStatus = "正在更新今日排行榜数据！", .endStatus = "更新完毕！",
     .startSteps = StartSteps::kOnWorker,
     .firstRequest = "/room/my/profit?time1={date}&time2={date}&seltype=1",
     .pageRequest = "/room/my/profit?time1={date}&time2={date}&seltype=1&page=",
     .pagePlan = PagePlan::kPlainPage, .bodyConversion = BodyConversion::kUtf8Bytes,
     .mergeSeed = 0},
    {.name = "week", .pageTitle = "本周", .selectorItem = "当周排名", .seltype = 2,
     .span = PeriodSpan::kWeek,
     .page = {.shownList = ListId("超级列表框4"), .workList = ListId("超级列表框3"),
              .updateItem = {MenuId("菜单2"), "&更新排名"}, .grantItem = {MenuId("菜单2"), "&赐予房管"},
              .finishButton = ButtonId("按钮6")},
     .startStatus = "正在更新周排行榜数据！", .endStatus = "更新完毕！",
     .startSteps = StartSteps::kOnWindowThread,
     .firstRequest = "/room/my/profit?time1={date}&time2={date}&seltype=2&page=1",
     .pageRequest = "/room/my/profit?time1={date}&time2={date}&seltype=2&page=",
     .pagePlan = PagePlan::kNumbered, .bodyConversion = BodyConversion::kTextThenUtf8,
     .mergeSeed = 1},
    {.name = "month", .pageTitle = "本月", .selectorItem = "当月排名", .seltype = 3,
     .span = PeriodSpan::kMonth,
     .page = {.shownList = ListId("超级列表框6"), .workList = ListId("超级列表框5"),
              .updateItem = {MenuId("菜单3"), "更&新排名"}, .grantItem = {MenuId("菜单3"), "赐&予房管"},
              .finishButton = ButtonId("按钮8")},
     .startStatus = "正在更新月排行榜数据！", .endStatus = "更新完毕",
     .startSteps = StartSteps::kOnWindowThread,
     .firstRequest = "/room/my/profit?time1={date}&time2={date}&seltype=3&page=1",
     .pageRequest = "/room/my/profit?time1={date}&time2={date}&seltype=3&page=",
     .pagePlan = PagePlan::kNumbered, .bodyConversion = BodyConversion::kTextThenUtf8,
     .mergeSeed = 1},
    {.name = "quarter", .pageTitle = "季度", .selectorItem = "季度排名", .seltype = 4,
     .span = PeriodSpan::kQuarter,
     .page = {.shownList = ListId("超级列表框8"), .workList = ListId("超级列表框7"),
              .updateItem = {MenuId("菜单4"), "更新&排名"}, .grantItem = {MenuId("菜单4"), "赐予&房管"},
              .finishButton = ButtonId("按钮9")},
     .startStatus = "正在更新季排行榜数据！", .endStatus = "更新完毕！",
     .startSteps = StartSteps::kOnWindowThread,
     .firstRequest = "/room/my/profit?time1={date}&time2={date}&seltype=4&page=1",
     .pageRequest = "/room/my/profit?time1={date}&time2={date}&seltype=4&page=",
     .pagePlan = PagePlan::kNumbered, .bodyConversion = BodyConversion::kTextThenUtf8,
     .mergeSeed = 1},
};
// clang-format on

inline constexpr std::size_t kPeriodCount = std::size(kRankPeriods);

inline constexpr const RankPeriod& kDayPeriod = kRankPeriods[0];
inline constexpr const RankPeriod& kWeekPeriod = kRankPeriods[1];
inline constexpr const RankPeriod& kMonthPeriod = kRankPeriods[2];
inline constexpr const RankPeriod& kQuarterPeriod = kRankPeriods[3];

// One value per period, in the order of the table: `of(period)` for each.
template <class T, class Of>
constexpr std::array<T, kPeriodCount> PerPeriod(Of of) {
    std::array<T, kPeriodCount> values{};
    for (std::size_t i = 0; i < kPeriodCount; ++i) values[i] = of(kRankPeriods[i]);
    return values;
}

// The period's place in the table, from 0.
std::size_t PeriodIndex(const RankPeriod& period);

// The period whose seltype this is; null for any other value (-1 included).
const RankPeriod* PeriodOfSeltype(int seltype);

// The period of that name ("day", "week", "month" or "quarter"); null for any other name.
const RankPeriod* PeriodNamed(std::string_view name);

// A request of the table with `date` in place of every kDatePlaceholder.
Text DatedRequest(std::string_view request, std::string_view date);

}  // namespace roomdesk
