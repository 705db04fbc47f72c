// One gift-income page: its conversions and the gift rows the pattern finds.
#include "ranking/profit_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace roomdesk {
namespace {

using Rows = std::vector<ListView::Row>;

// Expected nicknames go through Utf8ToAnsi so that they are in the same encoding as the text
// GiftRowsOf returns, as the Chinese-nickname case needs.
Text A(std::string_view utf8) { return Utf8ToAnsi(utf8); }

// A table row as the site lays it out: the amount cell, CR LF and 16 spaces, the nickname cell,
// CR LF and 14 spaces, the end of the row.
std::string GiftRow(const std::string& amount, const std::string& nickname,
                    const std::string& afterAmount = "\r\n                ",
                    const std::string& afterNickname = "\r\n              ") {
    return "              <tr>\r\n                <td>2024-05-15 10:00:00</td>\r\n"
           "                <td class=\"org\">" +
           amount + "</td>" + afterAmount + "<td>" + nickname + "</td>" + afterNickname +
           "</tr>\r\n";
}

// The cases pin the row pattern. The amount cell must hold exactly 100. Between the cells it needs
// CR LF and exactly 16 spaces, and before the row end CR LF and exactly 14 spaces. Tag and class
// case is ignored. A nickname keeps everything up to that exact row end, so "x</td>y" is kept
// whole.
TEST(ProfitPageTest, GiftRowsOfOneHundredAreFound) {
    struct Case {
        const char* what;
        std::string page;
        std::vector<Text> nicknames;
    };
    const Case cases[] = {
        {"amounts 100, 100, 200",
         GiftRow("100", "a") + GiftRow("100", "b") + GiftRow("200", "c"),
         {"a", "b"}},
        {"1000 and 10 are other amounts", GiftRow("1000", "a") + GiftRow("10", "b"), {}},
        {"LF alone between the cells", GiftRow("100", "a", "\n                "), {}},
        {"15 spaces before the nickname cell", GiftRow("100", "a", "\r\n               "), {}},
        {"13 spaces before the end of the row",
         GiftRow("100", "a", "\r\n                ", "\r\n             "),
         {}},
        {"upper-case tags and class",
         "<TD CLASS=\"ORG\">100</TD>\r\n                <TD>Big</TD>\r\n              </TR>",
         {"Big"}},
        {"a nickname holding a cell end", GiftRow("100", "x</td>y"), {"x</td>y"}},
        {"a Chinese nickname keeps its bytes", GiftRow("100", A("土豪甲")), {A("土豪甲")}},
        {"an empty nickname", GiftRow("100", ""), {""}},
        {"character references stand for their characters",
         GiftRow("100", "Tom&amp;Jerry"),
         {"Tom&Jerry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows expected;
        // Each found row is expected as an empty label, the nickname and "100", in page order. For
        // amounts 100, 100 and 200 that gives rows a then b.
        for (const Text& nickname : c.nicknames) expected.push_back({"", nickname, "100"});
        EXPECT_EQ(GiftRowsOf(c.page), expected);
    }
}

// A failed match gives std::nullopt and hands out no row, not even the readable first one. So rows
// reach the callback only once the whole page has matched.
TEST(ProfitPageTest, RowsThatCannotAllBeReadGiveNoRow) {
    // PCRE2's match limit of ten million steps is passed on a nickname of ten million units.
    std::string longNickname;
    longNickname.resize(12'000'000, 'x');
    const std::string page = GiftRow("100", "a") + GiftRow("100", longNickname);
    int handed = 0;
    EXPECT_EQ(ForEachGiftRow(page,
                             [&handed](const Text&) {
                                 ++handed;
                                 return true;
                             }),
              std::nullopt);
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(GiftRowsOf(page), Rows());
    // The same call on one readable row returns the count of rows handed out, here 1.
    EXPECT_EQ(ForEachGiftRow(GiftRow("100", "a"), [](const Text&) { return true; }), 1);
}

TEST(ProfitPageTest, BothConversionsReadUtf8UpToTheFirstNul) {
    // The two-argument constructor keeps the NUL and "tail" in the body, five bytes in all. Both
    // conversions must stop before them.
    const std::string body = std::string("共 2 页 ") + std::string("\0tail", 5);
    for (BodyConversion conversion : {BodyConversion::kUtf8Bytes, BodyConversion::kTextThenUtf8}) {
        EXPECT_EQ(ConvertProfitBody(conversion, body), A("共 2 页 "));
    }
}

}  // namespace
}  // namespace roomdesk
