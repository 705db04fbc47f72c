#include "period/period_table.h"

namespace roomdesk {

std::size_t PeriodIndex(const RankPeriod& period) {
    // By its seltype, which no two periods share: a copy of an entry finds it too.
    std::size_t i = 0;
    while (i + 1 < kPeriodCount && kRankPeriods[i].seltype != period.seltype) ++i;
    return i;
}

const RankPeriod* PeriodOfSeltype(int seltype) {
    for (const RankPeriod& period : kRankPeriods) {
        if (period.seltype == seltype) return &period;
    }
    return nullptr;
}

const RankPeriod* PeriodNamed(std::string_view name) {
    for (const RankPeriod& period : kRankPeriods) {
        if (period.name == name) return &period;
    }
    return nullptr;
}

Text DatedRequest(std::string_view request, std::string_view date) {
    return ReplaceText(request, kDatePlaceholder, date, true);
}

}  // namespace roomdesk
