// Which days a period's ranking covers: the site answers a request dated D with the day D, the
// Monday-to-Sunday week holding D, D's month or D's quarter.
#pragma once

#include <optional>
#include <string_view>

#include "period/period_table.h"
#include "text/text_ops.h"

namespace roomdesk {

// An inclusive range of days, both YYYY-MM-DD, so that they compare as texts.
struct DateRange {
    Text first;
    Text last;

    bool operator==(const DateRange&) const = default;
};

// The days of `period` that a request dated `date` (YYYY-MM-DD) asks for; nothing when `date`
// is no calendar date written so, of the years 1000 to 9998.
std::optional<DateRange> PeriodDays(const RankPeriod& period, std::string_view date);

}  // namespace roomdesk
