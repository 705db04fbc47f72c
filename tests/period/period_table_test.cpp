#include "period/period_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace roomdesk {
namespace {

// Every period is found by its name and by its seltype, and a copy of an entry has the entry's
// place: the per-period state of an update and the grant's choice are kept by that place.
TEST(PeriodTableTest, EachPeriodIsFoundByItsNameItsSeltypeAndItsPlace) {
    for (std::size_t i = 0; i < kPeriodCount; ++i) {
        const RankPeriod& period = kRankPeriods[i];
        SCOPED_TRACE(std::string(period.name));
        EXPECT_EQ(PeriodNamed(period.name), &period);
        EXPECT_EQ(PeriodOfSeltype(period.seltype), &period);
        const RankPeriod copy = period;
        EXPECT_EQ(PeriodIndex(copy), i);
    }
    for (const char* name : {"", "Day", "year", "day "}) EXPECT_EQ(PeriodNamed(name), nullptr);
    for (const int seltype : {-1, 0, 5}) EXPECT_EQ(PeriodOfSeltype(seltype), nullptr);
}

// The window tells the periods apart by these: two periods sharing one would share a page, a
// menu, a list or a selector item.
TEST(PeriodTableTest, NoTwoPeriodsShareANameAPageOrAControl) {
    std::set<std::string_view> names, titles, items, menus, lists, buttons;
    std::set<int> seltypes;
    for (const RankPeriod& period : kRankPeriods) {
        EXPECT_TRUE(names.insert(period.name).second) << period.name;
        EXPECT_TRUE(titles.insert(period.pageTitle).second) << period.pageTitle;
        EXPECT_TRUE(items.insert(period.selectorItem).second) << period.selectorItem;
        EXPECT_TRUE(seltypes.insert(period.seltype).second) << period.seltype;
        EXPECT_TRUE(menus.insert(period.page.updateItem.menu.name).second) << period.name;
        EXPECT_EQ(period.page.grantItem.menu.name, period.page.updateItem.menu.name);
        EXPECT_TRUE(lists.insert(period.page.shownList.name).second) << period.name;
        EXPECT_TRUE(lists.insert(period.page.workList.name).second) << period.name;
        EXPECT_TRUE(buttons.insert(period.page.finishButton.name).second) << period.name;
    }
}

TEST(PeriodTableTest, ADatedRequestCarriesTheDateInBothPlaces) {
    EXPECT_EQ(DatedRequest(kWeekPeriod.firstRequest, "2026-12-13"),
              "/room/my/profit?time1=2026-12-13&time2=2026-12-13&seltype=2&page=1");
    EXPECT_EQ(DatedRequest(kDayPeriod.pageRequest, "2026-01-02") + "3",
              "/room/my/profit?time1=2026-01-02&time2=2026-01-02&seltype=1&page=3");
}

}  // namespace
}  // namespace roomdesk
