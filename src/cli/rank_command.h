// roomdesk-cli rank: one period's ranking, read, totalled and sorted as the window does it.
#pragma once

#include <optional>
#include <string_view>

#include "cli/cli_context.h"
#include "cli/record_format.h"
#include "ranking/rank_period.h"

namespace roomdesk::cli {

// The columns of a ranking: the place from 1, the window's label ("第一名" to "第十名" for the
// first ten, else empty), the nickname and the total, a number.
inline constexpr std::string_view kRankColumns[] = {"rank", "label", "nickname", "total"};

// The period named "day", "week", "month" or "quarter"; null for any other name.
const RankPeriod* PeriodNamed(std::string_view name);

// Runs the period's update with the saved session, exactly as the window's "更新排名" does
// (page plan, totals, sort and tie order), and writes its viewers in ranking order: the first
// `limit` of them, or all when there is no limit. A row without a total (the empty row that
// leads the work list of the week, month and quarter) holds no viewer and is left out. On a
// terminal, standard error shows which page is being read. kDone; kUnreachable when the update
// failed, or when some pages failed (then the ranking, lacking their gifts, is written only
// when `partial`).
int RunRank(CliContext& context, const RankPeriod& period, std::optional<int> limit,
            RecordFormat format, bool partial = false);

}  // namespace roomdesk::cli
