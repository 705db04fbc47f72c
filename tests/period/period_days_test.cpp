/*
 * Checks PeriodDays, which turns a rank period and a date text into the first and last day that
 * the period covers around that date. It gives no range for text that is not a valid date in the
 * expected form. Each valid case names its period. Each invalid text is tried against every entry
 * of kRankPeriods.
 */
#include "period/period_days.h"

#include <gtest/gtest.h>

namespace roomdesk {
namespace {

TEST(PeriodDaysTest, EachPeriodCoversItsDaysOfTheDateAsked) {
    struct Case {
        const RankPeriod& period;
        const char* date;
        DateRange days;
    };
    // Weeks run Monday to Sunday, so 2027-01-01 falls in the week that begins on 2026-12-28.
    // Months end on their true last day, and quarters are whole three-month blocks such as October
    // to December.
    const Case cases[] = {
        {kDayPeriod, "2026-12-13", {"2026-12-13", "2026-12-13"}},
        {kWeekPeriod, "2026-12-13", {"2026-12-07", "2026-12-13"}},   // a Sunday ends its week
        {kWeekPeriod, "2026-12-14", {"2026-12-14", "2026-12-20"}},   // a Monday starts one
        {kWeekPeriod, "2027-01-01", {"2026-12-28", "2027-01-03"}},   // across the year's end
        {kMonthPeriod, "2024-02-10", {"2024-02-01", "2024-02-29"}},  // a leap year's February
        {kMonthPeriod, "2026-02-10", {"2026-02-01", "2026-02-28"}},
        {kQuarterPeriod, "2026-01-01", {"2026-01-01", "2026-03-31"}},
        {kQuarterPeriod, "2026-06-30", {"2026-04-01", "2026-06-30"}},
        {kQuarterPeriod, "2026-12-13", {"2026-10-01", "2026-12-31"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period.name) + " " + c.date);
        EXPECT_EQ(PeriodDays(c.period, c.date), c.days);
    }
}

TEST(PeriodDaysTest, NoDaysForWhatIsNoDate) {
    // Refused here are impossible days or months, an unpadded month, other separators, a trailing
    // blank, full-width digits, trailing text, and the years 0999 and 9999.
    for (const char* text :
         {"", "2026-02-30", "2026-13-01", "2026-1-01", "2026/12/13", "2026-12-13 ",
          "２０２６-12-13", "20261213xx", "0999-12-31", "9999-01-01"}) {
        SCOPED_TRACE(text);
        for (const RankPeriod& period : kRankPeriods) {
            EXPECT_EQ(PeriodDays(period, text), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace roomdesk
