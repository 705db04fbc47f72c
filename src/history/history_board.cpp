#include "history/history_board.h"

#include <optional>

namespace roomdesk {

std::vector<BoardRow> BoardFromHistory(HistoryStore* store, const RankingRecord& ranking,
                                       std::size_t limit) {
    std::optional<RankingRecord> previous;
    std::optional<RankingRecord> lastRange;
    std::optional<RosterRecord> roster;
    if (store) {
        // The history keeps the first places only: the ranking is compared as it was kept.
        RankingRecord kept = ranking;
        if (kept.top.size() > kKeptViewers) kept.top.resize(kKeptViewers);
        previous = store->PreviousRanking(kept);
        lastRange = store->LastOfPreviousRange(ranking.account, ranking.period, ranking.rangeFirst);
        roster = store->LastCompleteRoster(ranking.account);
    }
    return BoardRows({ranking, previous, lastRange, roster}, limit);
}

}  // namespace roomdesk
