#include "ranking/gift_tally.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ranking/gift_totals.h"
#include "ranking/rank_period.h"
#include "text/encoding.h"

namespace roomdesk {
namespace {

using Rows = std::vector<ListView::Row>;

// The tally's cells as rows of three.
Rows RowsOf(const std::vector<Text>& cells) {
    Rows rows;
    for (std::size_t i = 0; i + 2 < cells.size(); i += 3) {
        rows.push_back({cells[i], cells[i + 1], cells[i + 2]});
    }
    return rows;
}

// The totals of the gifts counted one by one, and of their rows listed one per gift, for each
// period's seed.
void ExpectMergedAlike(const std::vector<Text>& nicknames) {
    GiftTally tally;
    Rows gifts;
    for (const Text& nickname : nicknames) {
        ASSERT_TRUE(tally.Add(nickname));
        gifts.push_back({"", nickname, Text(kGiftAmount)});
    }
    const Rows tallied = RowsOf(tally.TakeCells());
    EXPECT_EQ(tally.Viewers(), 0u);
    for (const int seed : {0, 1}) {
        EXPECT_EQ(TotalGiftsPerViewer(tallied, seed), TotalGiftsPerViewer(gifts, seed));
    }
}

TEST(GiftTallyTest, MergingTheTalliedRowsGivesWhatMergingEveryGiftGives) {
    const std::vector<std::vector<Text>> cases = {
        {},
        {"A"},
        {"A", "B", "A", "C", "B", "A"},
        {"Bob", "bob", "Bob ", "Bob"},
        {"", "x", ""},
        // Cut at "----" by the merge, after they were told apart.
        {"a----b", "a----c", "a----b", "a-", "a-", "a--"},
        {"a_very_long_nickname_1", "a_very_long_nickname_2", "a_very_long_nickname_1"},
        {Utf8ToAnsi("土豪"), Utf8ToAnsi("土豪😀"), Utf8ToAnsi("土豪"), "\x81"},
    };
    for (const std::vector<Text>& nicknames : cases) {
        SCOPED_TRACE(::testing::PrintToString(nicknames));
        ExpectMergedAlike(nicknames);
    }
    std::mt19937 random(7);
    std::vector<Text> many;
    many.reserve(20000);
    for (int i = 0; i < 20000; ++i) many.push_back("v" + std::to_string(random() % 3000));
    ExpectMergedAlike(many);
}

// The merge reads each total back as a 32-bit number: past 2^31 - 1 the sum written stops
// growing. Counted gift by gift, the total is what the merge writes.
TEST(GiftTallyTest, ATotalPastThirtyTwoBitsIsWrittenAsTheMergeWritesIt) {
    // 21,474,836 gifts make 2,147,483,600, the last sum below 2^31.
    constexpr int kBelow = 21474836;
    GiftTally tally;
    bool counted = true;
    for (int i = 0; i < kBelow + 2; ++i) counted = tally.Add("a") && counted;
    ASSERT_TRUE(counted);
    const Rows merged =
        TotalGiftsPerViewer(Rows{{"", "a", std::to_string(std::int64_t{kBelow} * 100)},
                                 {"", "a", "100"},
                                 {"", "a", "100"}},
                            0);
    EXPECT_EQ(RowsOf(tally.TakeCells()), merged);
    EXPECT_EQ(merged[0][2], "2147483747");
}

TEST(GiftTallyTest, TheBudgetStopsTheCountAtTheViewerThatWouldPassIt) {
    struct Case {
        const char* what;
        UpdateBudget budget;
        std::vector<Text> nicknames;
        std::size_t added;  // the nicknames counted before the budget stopped the count
    };
    const Case cases[] = {
        {"three viewers, then a fourth", {.viewers = 3}, {"a", "b", "a", "c", "a", "d", "a"}, 5},
        {"bytes: two viewers of one byte fit, the third does not",
         {.bytes = 2 * (kBytesPerViewer + 1)},
         {"a", "b", "b", "c", "a"},
         3},
        {"a nickname larger than the budget alone",
         {.bytes = 1000},
         {"a", Text(1000, 'x'), "a"},
         1},
        {"within both",
         {.viewers = 3, .bytes = 3 * (kBytesPerViewer + 1)},
         {"a", "b", "c", "c"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GiftTally tally(c.budget);
        std::size_t added = 0;
        while (added < c.nicknames.size() && tally.Add(c.nicknames[added])) ++added;
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(tally.OverBudget(), added < c.nicknames.size());
        EXPECT_LE(tally.Viewers(), c.budget.viewers);
        EXPECT_LE(tally.BytesKept(), c.budget.bytes);
        // Nothing is counted once the budget is reached, a known viewer neither.
        if (tally.OverBudget()) {
            EXPECT_FALSE(tally.Add(c.nicknames.front()));
        }
    }
}

}  // namespace
}  // namespace roomdesk
