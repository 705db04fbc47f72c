/*
 * Builds board rows from a ranking and the optional records it is compared with. Each comparison
 * record becomes a map from nickname to place. BoardRows then walks the ranking's viewers in
 * order, looks each one up in those maps and in a set of administrator nicknames, and stops at the
 * limit. MovementMark turns a row's movement into its shown text.
 */
#include "history/board.h"

#include <unordered_map>
#include <unordered_set>

namespace roomdesk {

namespace {

using Places = std::unordered_map<std::string, int>;

// The place of each nickname of the record; of a nickname listed twice, the first.
Places PlacesByNickname(const RankingRecord& record) {
    Places places;
    for (const HistoryViewer& viewer : record.top)
        places.try_emplace(viewer.nickname, viewer.place);
    return places;
}

// A smaller place number is higher: a viewer who was 5th and is now 2nd gets kUp with places 3.
// With no earlier ranking at all, the movement stays kUnknown.
Movement MovementOf(int place, const std::optional<Places>& before, const std::string& nickname) {
    if (!before) return {};
    const auto found = before->find(nickname);
    if (found == before->end()) return {.kind = Movement::Kind::kNew};
    const int was = found->second;
    if (was == place) return {.kind = Movement::Kind::kSame};
    if (was > place) return {.kind = Movement::Kind::kUp, .places = was - place};
    return {.kind = Movement::Kind::kDown, .places = place - was};
}

}  // namespace

std::vector<BoardRow> BoardRows(const BoardSources& sources, std::size_t limit) {
    // Unlike lastRange, this stays optional. A missing previous ranking must give kUnknown rather
    // than kNew, while a missing last range only leaves every lastRangePlace empty.
    std::optional<Places> before;
    if (sources.previous) before = PlacesByNickname(*sources.previous);
    Places lastRange;
    if (sources.lastRange) lastRange = PlacesByNickname(*sources.lastRange);
    std::unordered_set<std::string> administrators;
    if (sources.roster) {
        for (const HistoryAdministrator& admin : sources.roster->administrators) {
            administrators.insert(admin.nickname);
        }
    }
    const RankingRecord& ranking = sources.ranking;
    std::vector<BoardRow> rows;
    for (const HistoryViewer& viewer : ranking.top) {
        // The check comes before the push, so a limit of 0 gives no rows and at most `limit` rows
        // are made.
        if (rows.size() == limit) break;
        const auto last = lastRange.find(viewer.nickname);
        // A ranking sum of 0 gives a share of 0 rather than a division by zero; a total of 250 out
        // of a sum of 1000 gives 0.25.
        rows.push_back(
            {.place = viewer.place,
             .nickname = viewer.nickname,
             .total = viewer.total,
             .share = ranking.sum > 0
                          ? static_cast<double>(viewer.total) / static_cast<double>(ranking.sum)
                          : 0.0,
             .movement = MovementOf(viewer.place, before, viewer.nickname),
             .lastRangePlace =
                 last == lastRange.end() ? std::nullopt : std::optional<int>(last->second),
             .administrator = administrators.contains(viewer.nickname)});
    }
    return rows;
}

std::string MovementMark(const Movement& movement, bool chinese) {
    switch (movement.kind) {
        case Movement::Kind::kUnknown:
            return "";
        case Movement::Kind::kSame:
            return "—";
        case Movement::Kind::kUp:
            return "↑" + std::to_string(movement.places);
        case Movement::Kind::kDown:
            return "↓" + std::to_string(movement.places);
        case Movement::Kind::kNew:
            return chinese ? "新" : "new";
    }
    return "";
}

}  // namespace roomdesk
