/*
 * Checks TotalGiftsPerViewer, which folds gift rows of label, nickname and amount into one row per
 * nickname. Each row sits where its nickname first appeared, with column 0 emptied and the amounts
 * summed. Its second argument seeds the result: 1 puts one empty row first, while 0 or anything
 * below adds none. The row form returns new rows, and the ListView form rewrites the given list in
 * place; the last two tests use it through MemoryListView.
 */
#include "ranking/gift_totals.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_list_view.h"

namespace roomdesk {
namespace {

using Row = ListView::Row;
using Rows = std::vector<Row>;

// A gift row as the pages list it: empty label, nickname, amount.
Row Gift(const Text& nickname, const Text& amount) { return {"", nickname, amount}; }

// Shared by the row-form tests: the input rows, the seed passed as the second argument, and the
// rows expected back.
struct Case {
    const char* what;
    Rows input;
    int mergeSeed;
    Rows expected;
};

TEST(GiftTotalsTest, MergesEachNicknameIntoItsFirstRow) {
    const Rows fiveGifts = {Gift("A", "100"), Gift("B", "100"), Gift("A", "100"), Gift("C", "100"),
                            Gift("B", "100")};
    // Nicknames are matched byte for byte, so case, a trailing blank or a long shared prefix keep
    // viewers apart. A single row with seed 1 still gets the empty row before it.
    const Case cases[] = {
        {"day: totals in order of first appearance",
         fiveGifts,
         0,
         {Gift("A", "200"), Gift("B", "200"), Gift("C", "100")}},
        {"week: one empty row first",
         fiveGifts,
         1,
         {Gift("", ""), Gift("A", "200"), Gift("B", "200"), Gift("C", "100")}},
        {"three gifts make 300",
         {Gift("A", "100"), Gift("A", "100"), Gift("A", "100")},
         0,
         {Gift("A", "300")}},
        {"case and a trailing space make other viewers",
         {Gift("Bob", "100"), Gift("bob", "100"), Gift("Bob ", "100"), Gift("Bob", "100")},
         0,
         {Gift("Bob", "200"), Gift("bob", "100"), Gift("Bob ", "100")}},
        {"long nicknames alike in their first bytes stay apart; their own rows merge",
         {Gift("a_very_long_nickname_1", "100"), Gift("a_very_long_nickname_2", "100"),
          Gift("a_very_long_nick", "100"), Gift("a_very_long_nickname_1", "100")},
         0,
         {Gift("a_very_long_nickname_1", "200"), Gift("a_very_long_nickname_2", "100"),
          Gift("a_very_long_nick", "100")}},
        {"empty nicknames merge like any other",
         {Gift("", "100"), Gift("x", "100"), Gift("", "100")},
         0,
         {Gift("", "200"), Gift("x", "100")}},
        {"one row is kept as it is", {Gift("A", "100")}, 1, {Gift("", ""), Gift("A", "100")}},
        {"empty list, day", {}, 0, {}},
        {"empty list, other periods", {}, 1, {Gift("", "")}},
        {"a seed below 0 adds no row", {Gift("A", "100")}, -1, {Gift("A", "100")}},
        {"column 0 is emptied", {{"old label", "A", "100"}}, 0, {Gift("A", "100")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TotalGiftsPerViewer(c.input, c.mergeSeed), c.expected);
    }
}

TEST(GiftTotalsTest, EntriesAreCutAtTheirSeparators) {
    // Each row is joined as nickname, "----", amount and then split back. The nickname keeps the
    // text before the first separator and the amount keeps the text after the last, so hyphens
    // that end a nickname are absorbed into the separator. Rows are told apart before the cut,
    // which is why two different nicknames cut to "a" stay two rows.
    const Case cases[] = {
        {"a nickname holding ---- keeps the text before it",
         {Gift("a----b", "100"), Gift("a----b", "100")},
         0,
         {Gift("a", "200")}},
        {"two nicknames cut to the same text stay two rows",
         {Gift("a----b", "100"), Gift("a----c", "100")},
         0,
         {Gift("a", "100"), Gift("a", "100")}},
        {"a nickname ending in a hyphen loses it", {Gift("a-", "100")}, 0, {Gift("a", "100")}},
        {"a nickname of hyphens only reads empty", {Gift("------", "100")}, 0, {Gift("", "100")}},
        {"an amount holding ---- keeps the text after its last one",
         {Gift("A", "5----6")},
         0,
         {Gift("A", "6")}},
        // A lead byte at the end of the nickname swallows the first hyphen of the separator, so
        // the entry holds no "----" on a character boundary and rebuilds as an empty row.
        {"a nickname cut inside a character", {Gift("a\xB0", "100")}, 0, {Gift("", "")}},
        {"a whole Chinese nickname is kept",
         {Gift("\xD6\xD0", "100"), Gift("\xD6\xD0", "100")},
         0,
         {Gift("\xD6\xD0", "200")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TotalGiftsPerViewer(c.input, c.mergeSeed), c.expected);
    }
}

TEST(GiftTotalsTest, AmountsAreReadAsIntegersAtEveryAddition) {
    // A lone amount is copied as text, but each addition reads both sides as integers. No number
    // counts 0, a leading number counts its digits, and decimals and a plus sign are lost. An
    // empty first amount waits for a later one, and a viewer whose amounts all stay empty gets no
    // row.
    const Case cases[] = {
        {"a lone amount is kept as text",
         {Gift("A", "abc"), Gift("B", "\xA3\xB1\xA3\xB0")},
         0,
         {Gift("A", "abc"), Gift("B", "\xA3\xB1\xA3\xB0")}},
        {"a first amount that is no number counts 0",
         {Gift("A", "abc"), Gift("A", "100")},
         0,
         {Gift("A", "100")}},
        {"a later amount that is no number counts 0 but is merged",
         {Gift("A", "100"), Gift("A", "abc")},
         0,
         {Gift("A", "100")}},
        {"full-width digits and a leading number count",
         {Gift("A", "\xA3\xB1\xA3\xB0\xA3\xB0"), Gift("A", "12abc"), Gift("A", " -2")},
         0,
         {Gift("A", "110")}},
        {"an empty first amount still collects",
         {Gift("A", ""), Gift("B", "1"), Gift("A", "7")},
         0,
         {Gift("A", "7"), Gift("B", "1")}},
        {"a first amount that stays empty gives no row",
         {Gift("A", ""), Gift("B", "1"), Gift("A", "")},
         0,
         {Gift("B", "1")}},
        {"an empty later amount adds nothing",
         {Gift("A", "abc"), Gift("A", "")},
         0,
         {Gift("A", "abc")}},
        // The written sum leaves the 32-bit range; the next addition reads it back saturated.
        {"sums above the 32-bit range",
         {Gift("A", "2147483647"), Gift("A", "1"), Gift("A", "1")},
         0,
         {Gift("A", "2147483648")}},
        // The minus sign of a negative amount joins the separator's hyphens and is cut off.
        {"a negative amount loses its sign", {Gift("A", "-5")}, 0, {Gift("A", "5")}},
        {"sums below the 32-bit range",
         {Gift("A", "-2147483648"), Gift("A", "-2147483648")},
         0,
         {Gift("A", "4294967296")}},
        {"an amount beyond the range saturates",
         {Gift("A", "99999999999"), Gift("A", "1")},
         0,
         {Gift("A", "2147483648")}},
        {"the sum comes back into range",
         {Gift("A", "2147483647"), Gift("A", "1"), Gift("A", "-5")},
         0,
         {Gift("A", "2147483642")}},
        {"a merged total loses its decimals and sign",
         {Gift("A", "+3.5"), Gift("A", "1")},
         0,
         {Gift("A", "4")}},
    };
    // Traced: 2147483647 + 1 is written as 2147483648 and read back as 2147483647, so the third 1
    // writes 2147483648 again. Two -2147483648 make -4294967296, written without its sign.
    // 99999999999 reads as 2147483647, and 2147483647 + 1 - 5 gives 2147483642.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TotalGiftsPerViewer(c.input, c.mergeSeed), c.expected);
    }
}

// Missing cells read as empty, and cells past the third are ignored. The empty row gives an empty
// nickname whose amount stays empty, so it leaves no row. A's empty first amount is then filled by
// 3 and 4 to make 7.
TEST(GiftTotalsTest, MissingCellsReadEmpty) {
    EXPECT_EQ(TotalGiftsPerViewer({{"", "A"}, {}, {"", "A", "3"}, {"", "A", "4", "extra"}}, 0),
              Rows{Gift("A", "7")});
}

// A list long enough to be merged in many parts: every viewer's gifts of 100 still add up, in the
// order of first appearance, whichever part they fall in.
TEST(GiftTotalsTest, LongListsOfManyViewersKeepEveryTotal) {
    // A fixed seed gives the same 40,000 gifts among up to 15,000 viewers on every run. The stems
    // mix plain ASCII, non-ASCII bytes and a trailing blank.
    std::mt19937 engine(20150203);
    std::uniform_int_distribution<int> viewerOf(0, 14999);
    const char* const stems[] = {"\xD0\xA1\xC3\xF7", "user", "Bob ", "b", "\xB0\xA1"};
    Rows input;
    std::map<Text, int> gifts;
    std::vector<Text> firstSeen;
    for (int i = 0; i < 40000; ++i) {
        const int viewer = viewerOf(engine);
        const Text nickname = stems[viewer % 5] + std::to_string(viewer);
        // The map counts each nickname's gifts, and the first count also records the nickname's
        // place of first appearance for the expected order.
        if (gifts[nickname]++ == 0) firstSeen.push_back(nickname);
        input.push_back(Gift(nickname, "100"));
    }
    Rows expected = {Gift("", "")};
    for (const Text& nickname : firstSeen) {
        expected.push_back(Gift(nickname, std::to_string(100 * gifts[nickname])));
    }
    MemoryListView workList(3);
    workList.SetRows(input);
    TotalGiftsPerViewer(workList, 1);
    EXPECT_EQ(workList.Rows(), expected);
}

TEST(GiftTotalsTest, WorkListIsRewrittenWithItsOwnColumns) {
    MemoryListView wide(4);
    // The ListView form keeps the list's column count. A four-column list comes back four wide
    // with the label and the fourth column emptied, and its seed row spans all four columns.
    wide.SetRows({{"x", "A", "100", "y"}, {"", "A", "100", "z"}});
    TotalGiftsPerViewer(wide, 1);
    EXPECT_EQ(wide.Rows(), (Rows{{"", "", "", ""}, {"", "A", "200", ""}}));

    // Without an amount column nothing is gathered: only the seed rows come back.
    MemoryListView narrow(2);
    narrow.SetRows({{"", "A"}, {"", "A"}});
    TotalGiftsPerViewer(narrow, 1);
    EXPECT_EQ(narrow.Rows(), (Rows{{"", ""}}));
}

}  // namespace
}  // namespace roomdesk
