// The board of a ranking: each viewer's place and total with what the history adds to it, the
// movement since the ranking before, the place in the previous range and the administrator mark.
// Pure functions over recorded values.
//
// Viewers are matched by nickname, as the gift pages and the roster name them: a viewer who was
// renamed counts as a viewer of their own under the new name (new in the movement, without last
// range's place, unmarked until a roster check lists the new name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"

namespace roomdesk {

struct Movement {
    enum class Kind {
        kUnknown,  // no earlier complete ranking of the range to compare with
        kSame,
        kUp,
        kDown,
        kNew,  // not among the kept places of the ranking before
    };
    Kind kind = Kind::kUnknown;
    int places = 0;  // how many places up or down

    bool operator==(const Movement&) const = default;
};

struct BoardRow {
    int place;
    std::string nickname;
    std::int64_t total;
    double share;  // of the ranking's sum, from 0 to 1
    Movement movement;
    std::optional<int> lastRangePlace;  // in the last ranking of the range before
    bool administrator;                 // listed by the last complete roster check

    bool operator==(const BoardRow&) const = default;
};

// What a board is made of: the ranking shown and the records it is compared with, any of which
// may be missing.
struct BoardSources {
    const RankingRecord& ranking;
    const std::optional<RankingRecord>& previous;   // HistoryStore::PreviousRanking
    const std::optional<RankingRecord>& lastRange;  // HistoryStore::LastOfPreviousRange
    const std::optional<RosterRecord>& roster;      // HistoryStore::LastCompleteRoster
};

// The first `limit` viewers of the ranking as board rows, in ranking order.
std::vector<BoardRow> BoardRows(const BoardSources& sources, std::size_t limit);

// The movement as the table and the board window show it: "↑2", "↓1", "—", "新" ("new" when
// `chinese` is false); empty when unknown.
std::string MovementMark(const Movement& movement, bool chinese);

}  // namespace roomdesk
