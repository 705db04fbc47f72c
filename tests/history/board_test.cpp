/*
 * Checks BoardRows and MovementMark. BoardRows joins the current ranking with the ranking before
 * it, the last ranking of the previous range and the last roster into display rows, up to a row
 * limit. MovementMark renders a row's movement. Viewers are matched across records by nickname, so
 * a renamed viewer counts as new.
 */
#include "history/board.h"

#include <gtest/gtest.h>

namespace roomdesk {
namespace {

// Builds a complete ranking whose viewer count is the number of listed viewers. The sum is given
// separately so shares can be traced; for example, 500 of 1000 is 0.5.
RankingRecord Ranking(std::vector<HistoryViewer> top, std::int64_t sum) {
    RankingRecord record;
    record.top = std::move(top);
    record.viewers = static_cast<std::int64_t>(record.top.size());
    record.sum = sum;
    record.complete = true;
    return record;
}

using Kind = Movement::Kind;

TEST(BoardTest, EachViewerMovesAgainstTheRankingBeforeAndKeepsLastRangesPlaceAndMark) {
    const RankingRecord now = Ranking(
        {{1, "小明", 500}, {2, "阿花", 300}, {3, "B", 100}, {4, "新人", 50}, {5, "改名后", 50}},
        1000);
    const std::optional<RankingRecord> before =
        Ranking({{1, "阿花", 300}, {2, "B", 100}, {3, "小明", 90}, {4, "改名前", 50}}, 540);
    const std::optional<RankingRecord> lastWeek = Ranking({{1, "B", 900}, {2, "小明", 10}}, 910);
    RosterRecord roster;
    roster.complete = true;
    roster.administrators = {{"1", "阿花", "2026-12-01"}, {"2", "改名前", "2026-12-01"}};
    const std::optional<RosterRecord> lastRoster = roster;

    // Traced: 小明 is 1st now and was 3rd before, so up 2, and was 2nd in last week's range. 阿花 goes
    // from 1st to 2nd, so down 1; that name is absent from last week and is marked because the
    // roster lists it. The last argument caps the rows, so a cap of 2 keeps the first two rows
    // unchanged.
    const std::vector<BoardRow> rows = BoardRows({now, before, lastWeek, lastRoster}, 10);
    const std::vector<BoardRow> expected = {
        {1, "小明", 500, 0.5, {Kind::kUp, 2}, 2, false},
        {2, "阿花", 300, 0.3, {Kind::kDown, 1}, std::nullopt, true},
        {3, "B", 100, 0.1, {Kind::kDown, 1}, 1, false},
        {4, "新人", 50, 0.05, {Kind::kNew, 0}, std::nullopt, false},
        // A renamed viewer is a viewer of their own: new, and unmarked until a roster lists the
        // new name.
        {5, "改名后", 50, 0.05, {Kind::kNew, 0}, std::nullopt, false},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(BoardRows({now, before, lastWeek, lastRoster}, 2),
              std::vector<BoardRow>(expected.begin(), expected.begin() + 2));
}

TEST(BoardTest, WithoutAnyEarlierRecordNothingIsMadeUp) {
    const RankingRecord now = Ranking({{1, "A", 100}, {2, "B", 100}}, 0);
    const std::vector<BoardRow> rows =
        BoardRows({now, std::nullopt, std::nullopt, std::nullopt}, 10);
    ASSERT_EQ(rows.size(), 2u);
    for (const BoardRow& row : rows) {
        // With no ranking before, movement stays at its default rather than kNew, and no
        // last-range place or administrator mark is invented.
        EXPECT_EQ(row.movement, Movement{});
        EXPECT_EQ(row.lastRangePlace, std::nullopt);
        EXPECT_FALSE(row.administrator);
        EXPECT_EQ(row.share, 0.0);  // a sum of 0 divides nothing
    }
    // The same viewers at the same places: no movement, unlike no ranking before.
    const std::optional<RankingRecord> same = now;
    // A record compared with an equal one before it gives kSame, which a default Movement is not.
    EXPECT_EQ(BoardRows({now, same, std::nullopt, std::nullopt}, 10)[1].movement,
              (Movement{Kind::kSame, 0}));
}

TEST(BoardTest, MovementMarks) {
    const struct {
        Movement movement;
        const char* chinese;
        const char* english;
    } cases[] = {
        {{Kind::kUnknown, 0}, "", ""},   {{Kind::kSame, 0}, "—", "—"},
        {{Kind::kUp, 12}, "↑12", "↑12"}, {{Kind::kDown, 1}, "↓1", "↓1"},
        {{Kind::kNew, 0}, "新", "new"},
    };
    for (const auto& c : cases) {
        // Only kNew differs between the Chinese and English marks, and kUnknown prints nothing in
        // both.
        EXPECT_EQ(MovementMark(c.movement, true), c.chinese);
        EXPECT_EQ(MovementMark(c.movement, false), c.english);
    }
}

}  // namespace
}  // namespace roomdesk
