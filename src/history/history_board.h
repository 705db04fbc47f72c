// A ranking's board with what the history knows of it: the ranking before it in its range, the
// last one of the range before, and the last complete roster check of its account.
#pragma once

#include <cstddef>
#include <vector>

#include "history/board.h"
#include "history/history_store.h"

namespace roomdesk {

// The first `limit` rows of the board of `ranking` (any number of viewers); without a store, the
// board of the ranking alone.
std::vector<BoardRow> BoardFromHistory(HistoryStore* store, const RankingRecord& ranking,
                                       std::size_t limit);

}  // namespace roomdesk
