/*
 * Exercises RegexObject, which compiles a pattern once against a GB18030 subject, records every
 * match during Create, and then answers reads by 1-based match and group index. Matching follows
 * ECMAScript rules on UTF-16 code units: caseless folding is ASCII-only, a dot stops only at a
 * line feed, and an empty match moves the next search on by one unit. Reads return GB18030 text
 * and can report the byte offset where the text starts in the subject. ReplaceMatches expands $
 * tokens against the stored matches. A failed Create clears earlier results, and Clone gives a
 * snapshot that later runs do not touch.
 */
#include "text/regex_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/encoding.h"

namespace roomdesk {
namespace {

// Tests write their texts in UTF-8; the object takes and gives GB18030.
Text G(std::string_view utf8) { return Utf8ToAnsi(utf8); }

// Flags for Create; a table row writes {} for caseless, multiline, global matching and names only
// the flag it flips.
struct Options {
    bool caseSensitive = false;
    bool multiline = true;
    bool global = true;
};

// One expected read: match and group are passed to the object unchanged, so 0, negative or
// too-large values test its range checks.
struct Read {
    int match;
    int group;  // 0 reads MatchText
    std::string expected;
};

// Lets the same Read rows drive both the text tables and the byte-offset tables, which pass
// firstIndex through.
Text ReadText(const RegexObject& regex, const Read& read, int* firstIndex = nullptr) {
    return read.group == 0 ? regex.MatchText(read.match, firstIndex)
                           : regex.SubMatchText(read.match, read.group, firstIndex);
}

// Each case builds a fresh object, so no state carries over from the case before it.
TEST(RegexObjectTest, MatchesAndGroups) {
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
        Options options;
        int count;
        std::vector<Read> reads;
    };
    // Worked counts: "x*" on "ab" finds empty matches at offsets 0, 1 and 2, giving 3. "|a" on "a"
    // takes the empty first branch at 0 and again at the end, so "a" is never matched and the
    // count is 2. In "lone unit of an emoji", the group holds half a surrogate pair, which reads
    // back as "?".
    const Case cases[] = {
        {"groups by index",
         "([a-z])(\\d)",
         "a1b2",
         {},
         2,
         {{1, 1, "a"}, {1, 2, "1"}, {2, 1, "b"}, {2, 2, "2"}, {1, 0, "a1"}, {2, 0, "b2"}}},
        {"indexes out of range",
         "([a-z])(\\d)",
         "a1b2",
         {},
         2,
         {{3, 1, ""}, {0, 1, ""}, {-1, 1, ""}, {1, 3, ""}, {1, 0, "a1"}, {3, 0, ""}, {0, 0, ""}}},
        {"case ignored by default", "abc", "ABC abc aBc", {}, 3, {{1, 0, "ABC"}, {3, 0, "aBc"}}},
        {"case sensitive", "abc", "ABC abc aBc", {.caseSensitive = true}, 1, {{1, 0, "abc"}}},
        {"not global keeps the first", "abc", "ABC abc", {.global = false}, 1, {{1, 0, "ABC"}}},
        {"dot stops at a line feed", "a.b", "a\nb", {}, 0, {}},
        {"dot takes a carriage return", "a.b", "a\rb", {}, 1, {{1, 0, "a\rb"}}},
        {"group that took no part", "(a)|(b)", "b", {}, 1, {{1, 1, ""}, {1, 2, "b"}}},
        {"Chinese pager", "共 (\\d+) 页", "共 3 页", {}, 1, {{1, 1, "3"}}},
        {"one character before 页", "(.)页", "共 3 页", {}, 1, {{1, 1, " "}}},
        {"\\u escapes", "\\u5171 (\\d+) \\u9875", "共 3 页", {}, 1, {{1, 1, "3"}}},
        {"\\x takes two digits", "\\x41", "aA", {.caseSensitive = true}, 1, {{1, 0, "A"}}},
        // Code units, as ECMAScript: a character outside the BMP is two units.
        {"emoji is two units", "^.{2}页$", "😀页", {}, 1, {{1, 0, "😀页"}}},
        {"emoji is not one unit", "^.页$", "😀页", {}, 0, {}},
        {"lone unit of an emoji", "(.)页", "😀页", {}, 1, {{1, 1, "?"}}},
        {"lazy group keeps an emoji whole",
         "<td>(.*?)</td>",
         "<td>A😀</td><td>中文</td>",
         {},
         2,
         {{1, 1, "A😀"}, {2, 1, "中文"}}},
        // Caseless folding is ASCII-only; ECMAScript never folds 's' to U+017F or
        // 'k' to U+212A.
        {"no fold to long s", "s", "\u017F", {}, 0, {}},
        {"no fold to Kelvin sign", "k", "\u212A", {}, 0, {}},
        {"no fold of non-ASCII letters", "é", "É", {}, 0, {}},
        {"ASCII digits only", "\\d", "１2", {}, 1, {{1, 0, "2"}}},
        // After an empty match the next search starts one unit on.
        {"empty matches advance", "x*", "ab", {}, 3, {{1, 0, ""}, {3, 0, ""}}},
        {"no non-empty retry at an empty match", "|a", "a", {}, 2, {{1, 0, ""}, {2, 0, ""}}},
        {"back reference to an unset group", "(a)?b\\1", "b", {}, 1, {{1, 0, "b"}, {1, 1, ""}}},
        {"[^] matches anything", "a[^]b", "a\nb", {}, 1, {{1, 0, "a\nb"}}},
        {"[] matches nothing", "a[]b", "ab", {}, 0, {}},
        {"multiline ^", "^b", "a\nb", {}, 1, {{1, 0, "b"}}},
        {"^ without multiline", "^b", "a\nb", {.multiline = false}, 0, {}},
        {"$ without multiline is the end only", "a$", "a\n", {.multiline = false}, 0, {}},
        {"multiline $", "a$", "a\nb", {}, 1, {{1, 0, "a"}}},
        {"empty subject", "abc", "", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject regex;
        // Pattern and subject go through G, so the expected reads are converted the same way
        // before they are compared.
        EXPECT_TRUE(regex.Create(G(c.pattern), G(c.subject), c.options.caseSensitive,
                                 c.options.multiline, c.options.global));
        EXPECT_EQ(regex.MatchCount(), c.count);
        for (const Read& read : c.reads) {
            EXPECT_EQ(ReadText(regex, read), G(read.expected))
                << "match " << read.match << " group " << read.group;
        }
    }
}

// Raw bytes are passed without G: group and match text must come back as the very bytes of the
// subject, including the trailing four-byte run.
TEST(RegexObjectTest, GB18030BytesPassThrough) {
    RegexObject regex;
    ASSERT_TRUE(regex.Create("\xB9\xB2 (\\d+) \xD2\xB3", "x\xB9\xB2 12 \xD2\xB3\x94\x39\xFC\x36"));
    ASSERT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.SubMatchText(1, 1), "12");
    EXPECT_EQ(regex.MatchText(1), "\xB9\xB2 12 \xD2\xB3");
    // A second Create on the same object; the greedy group runs from the prefix to the end of the
    // subject.
    ASSERT_TRUE(regex.Create("\xD2\xB3(.*)", "\xD2\xB3\x94\x39\xFC\x36"));
    EXPECT_EQ(regex.SubMatchText(1, 1), "\x94\x39\xFC\x36");
}

// Each pattern must be rejected. Even so, GetPattern still reports the rejected pattern, while
// every read and the replacement come back empty.
TEST(RegexObjectTest, InvalidPatternLeavesNoMatches) {
    for (const char* pattern : {"(ab", "a)", "[a", "a{2,1}", "(*UTF)a", "\\"}) {
        SCOPED_TRACE(pattern);
        RegexObject regex;
        // A successful run comes first, so the checks below show that the failure clears earlier
        // matches and does not just start from empty.
        ASSERT_TRUE(regex.Create("(a)", "aaa"));
        EXPECT_FALSE(regex.Create(pattern, "ab aab"));
        EXPECT_EQ(regex.MatchCount(), 0);
        EXPECT_EQ(regex.SubMatchCount(), 0);
        EXPECT_EQ(regex.SubMatchText(1, 1), "");
        EXPECT_EQ(regex.MatchText(1), "");
        EXPECT_EQ(regex.GetPattern(), pattern);
        EXPECT_EQ(regex.ReplaceMatches("x"), "");
    }
}

// A run that hits a matching limit must fail the whole Create rather than keep partial results.
TEST(RegexObjectTest, RunLimits) {
    struct Case {
        const char* name;
        const char* pattern;
        std::string subject;
        bool ok;
        int count;
    };
    const Case cases[] = {
        // Needs far more than PCRE2's default 32 KiB JIT stack.
        {"deep backtracking fits", "(a|b)*c", std::string(20000, 'a') + "c", true, 1},
        {"exponential backtracking fails", "(a|a)*d", std::string(28, 'a') + "xd", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject regex;
        ASSERT_TRUE(regex.Create("(a)", "a"));
        EXPECT_EQ(regex.Create(c.pattern, c.subject), c.ok);
        EXPECT_EQ(regex.MatchCount(), c.count);
        // The replacement is empty exactly when Create failed; on success the subject is never
        // empty, so the output is not either.
        EXPECT_EQ(regex.ReplaceMatches("x").empty(), !c.ok);
    }
}

// Reads on a never-created object are empty; the start index of 7 is overwritten with -1, and a
// clone of the empty object is also empty.
TEST(RegexObjectTest, FreshObjectIsEmpty) {
    const RegexObject regex;
    int firstIndex = 7;
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1, &firstIndex), "");
    EXPECT_EQ(firstIndex, -1);
    EXPECT_EQ(regex.SubMatchText(1, 1), "");
    EXPECT_EQ(regex.GetPattern(), "");
    EXPECT_EQ(regex.ReplaceMatches("x"), "");
    const RegexObject clone = regex.Clone();
    EXPECT_EQ(clone.MatchCount(), 0);
}

// The count is the pattern's capture groups when there is a match: "(a)|(b)|(c)" gives 3 although
// only group 3 took part. "(z)" finds nothing and gives 0.
TEST(RegexObjectTest, SubMatchCountIsThePatternsGroups) {
    struct Case {
        const char* pattern;
        const char* subject;
        int expected;
    };
    const Case cases[] = {
        {"([a-z])(\\d)", "a1", 2}, {"(a)|(b)|(c)", "c", 3}, {"a", "a", 0}, {"(z)", "a", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        RegexObject regex;
        ASSERT_TRUE(regex.Create(c.pattern, c.subject));
        EXPECT_EQ(regex.SubMatchCount(), c.expected);
    }
}

// The second run replaces all state: match 2 and group 2 of the first pattern are now out of
// range.
TEST(RegexObjectTest, SecondCreateReplacesTheFirst) {
    RegexObject regex;
    ASSERT_TRUE(regex.Create("(\\d)(\\d)", "12 34 56"));
    ASSERT_EQ(regex.MatchCount(), 3);
    ASSERT_TRUE(regex.Create("([a-z]+)", "xy"));
    EXPECT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.SubMatchCount(), 1);
    EXPECT_EQ(regex.SubMatchText(1, 1), "xy");
    EXPECT_EQ(regex.SubMatchText(1, 2), "");
    EXPECT_EQ(regex.SubMatchText(2, 1), "");
    EXPECT_EQ(regex.GetPattern(), "([a-z]+)");
    EXPECT_EQ(regex.ReplaceMatches("[$1]"), "[xy]");
}

// With the sixth argument true, each quote token in the pattern becomes a double quote before
// compiling, and GetPattern shows the rewritten form. The subject is not rewritten, so only "hi"
// between real quotes matches. With false, the token stays literal and the group takes "x".
TEST(RegexObjectTest, QuoteToken) {
    const Text quote = G("#引号");
    const Text pattern = quote + "(.*?)" + quote;
    const Text subject = G("say \"hi\" to #引号x#引号");
    struct Case {
        bool quoteToken;
        Text expectedPattern;
        Text expectedGroup;
    };
    const Case cases[] = {
        {true, "\"(.*?)\"", "hi"},
        {false, pattern, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoteToken);
        RegexObject regex;
        ASSERT_TRUE(regex.Create(pattern, subject, false, true, true, c.quoteToken));
        EXPECT_EQ(regex.GetPattern(), c.expectedPattern);
        ASSERT_EQ(regex.MatchCount(), 1);
        EXPECT_EQ(regex.SubMatchText(1, 1), c.expectedGroup);
    }
}

// A clone keeps the matches, pattern and replacement it was made from. A later Create on either
// object, successful or failed, leaves the other unchanged.
TEST(RegexObjectTest, CloneSharesMatchesButNotLaterRuns) {
    RegexObject original;
    ASSERT_TRUE(original.Create("(\\d)", "1 2"));
    RegexObject clone = original.Clone();
    EXPECT_EQ(clone.MatchCount(), 2);
    EXPECT_EQ(clone.SubMatchText(2, 1), "2");
    EXPECT_EQ(clone.GetPattern(), "(\\d)");
    EXPECT_EQ(clone.ReplaceMatches("<$1>"), "<1> <2>");

    ASSERT_TRUE(clone.Create("([a-z])", "abc"));
    EXPECT_EQ(clone.MatchCount(), 3);
    EXPECT_EQ(original.MatchCount(), 2);
    EXPECT_EQ(original.SubMatchText(2, 1), "2");
    EXPECT_EQ(original.ReplaceMatches("<$1>"), "<1> <2>");

    const RegexObject second = original.Clone();
    ASSERT_FALSE(original.Create("(", "x"));
    EXPECT_EQ(second.MatchCount(), 2);
    EXPECT_EQ(second.ReplaceMatches("[$&]"), "[1] [2]");
    EXPECT_EQ(second.GetPattern(), "(\\d)");
}

// Worked tokens: with one group, "$12" reads as $1 followed by "2", giving "ab2c". "$01" is group
// 1, so "b" is replaced by itself. With twelve groups the whole subject becomes group 12 then
// group 1, "la". "x*" on "ab" matches empty at 0, 1 and 2, so "-" is inserted three times.
TEST(RegexObjectTest, ReplaceMatches) {
    struct Case {
        const char* name;
        std::string pattern;
        std::string subject;
        bool global;
        std::string replacement;
        std::string expected;
    };
    const Case cases[] = {
        {"every match", "(\\d)", "a1b2", true, "<$1>", "a<1>b<2>"},
        {"first only when not global", "(\\d)", "a1b2", false, "<$1>", "a<1>b2"},
        {"match, before, after", "b", "abc", true, "[$`|$&|$']", "a[a|b|c]c"},
        {"dollar dollar", "b", "abc", true, "$$", "a$c"},
        {"two digits fall back to one", "(b)", "abc", true, "$12", "ab2c"},
        {"leading zero", "(b)", "abc", true, "$01", "abc"},
        {"$0 is literal", "(b)", "abc", true, "$0", "a$0c"},
        {"$00 is literal", "(b)", "abc", true, "$00", "a$00c"},
        {"group beyond the count is literal", "(b)", "abc", true, "$2", "a$2c"},
        {"dollar at the end", "b", "abc", true, "$", "a$c"},
        {"other dollar", "b", "abc", true, "$x", "a$xc"},
        {"twelve groups", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "abcdefghijkl", true, "$12$1",
         "la"},
        {"unset group is empty", "(a)|(b)", "b", true, "[$1$2]", "[b]"},
        {"empty matches", "x*", "ab", true, "-", "-a-b-"},
        {"Chinese text", "(\\d+)", "共 3 页", true, "[$1]", "共 [3] 页"},
        {"Chinese replacement", "(\\d+)", "共 3 页", true, "第$1", "共 第3 页"},
        {"no match keeps the subject", "z", "abc", true, "q", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject regex;
        ASSERT_TRUE(regex.Create(G(c.pattern), G(c.subject), false, true, c.global));
        EXPECT_EQ(regex.ReplaceMatches(G(c.replacement)), G(c.expected));
    }
}

// The offset is the byte position in the GB18030 subject, and -1 means there is no text. A match
// that starts at the second unit of the emoji's surrogate pair reports 3, the start of the whole
// four-byte character.
TEST(RegexObjectTest, FirstIndexIsTheByteOffset) {
    // GB18030 offsets: 中 0, a 2, 😀 3 (four bytes), b 7, 共 8, " " 10, 3 11, " " 12, 页 13.
    const Text subject = G("中a😀b共 3 页");
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<Read> reads;  // read in this order on one object
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"match after a four-byte character", "b", {{1, 0, "b"}}, {7}},
        {"group and match", "共 (\\d) 页", {{1, 1, "3"}, {1, 0, "共 3 页"}}, {11, 8}},
        {"backwards reads", "[a-z]", {{2, 0, "b"}, {1, 0, "a"}, {2, 0, "b"}}, {7, 2, 7}},
        {"start inside a surrogate pair", "[\\uDC00-\\uDFFF]", {{1, 0, "?"}}, {3}},
        {"unset group", "(x)?b", {{1, 1, ""}, {1, 0, "b"}}, {-1, 7}},
        {"out of range", "[a-z]", {{3, 0, ""}, {1, 2, ""}}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexObject regex;
        ASSERT_TRUE(regex.Create(G(c.pattern), subject));
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            // A -2 start value, distinct from -1, shows that each read writes the index itself.
            int firstIndex = -2;
            EXPECT_EQ(ReadText(regex, c.reads[i], &firstIndex), G(c.reads[i].expected));
            EXPECT_EQ(firstIndex, c.expected[i]) << "read " << i;
        }
    }
}

// Offsets count the subject's own bytes, not the bytes of the converted text. For the page row:
// "<td>" is 4 bytes, the ill-formed byte 1, "</td>" 5 and "<td>" 4, so "x" is at 14; counting a
// four-byte replacement character instead would give 17.
TEST(RegexObjectTest, FirstIndexCountsTheSubjectsOwnBytes) {
    struct Case {
        const char* what;
        Text subject;
        int expected;  // of the "x"
    } cases[] = {
        // e + U+0301 is 1 + 4 bytes in the subject, even though a converted group would compose
        // it into the two-byte é.
        {"combining mark", "e\x81\x30\xBC\x37x", 5},
        // Each ill-formed part is one U+FFFD, four bytes if it were written out; it counts as
        // the bytes it has.
        {"ill-formed bytes", "\x80\xFF\xFF\x81\x30x", 5},
        {"ill-formed bytes in a page", "<td>\xFF</td><td>x</td>", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegexObject regex;
        ASSERT_TRUE(regex.Create("x", c.subject));
        int firstIndex = -2;
        EXPECT_EQ(regex.MatchText(1, &firstIndex), "x");
        EXPECT_EQ(firstIndex, c.expected);
    }
}

// The row patterns of the gift-income page and of the administrator roster.
const std::string kGiftRowPattern =
    "<td class=\"org\">100</td>\r\n                <td>(.*?)</td>\r\n              </tr>";
// The literal "2015-" skips rows from other years and leaves the month and day in group 2. Group 3
// stops at the first double quote.
const std::string kAdminRowPattern =
    "<td >(.*?)</td>\r\n    <td >2015-(.*?)</td>\r\n     <td><a "
    "href=\"/room/my/del_admin/(.*?)\"";

// lineEnd lets a row use LF only, showing that the patterns' CRLF sequences are matched literally.
std::string GiftRow(const std::string& amount, const std::string& nick,
                    const std::string& lineEnd = "\r\n") {
    return "<tr>" + lineEnd + "              <td>2015-02-03 10:00:00</td>" + lineEnd +
           "              <td>玫瑰</td>" + lineEnd + "              <td class=\"org\">" + amount +
           "</td>" + lineEnd + "                <td>" + nick + "</td>" + lineEnd +
           "              </tr>" + lineEnd;
}

// Only rows whose amount is exactly 100 and whose lines end in CRLF match, so the "10", "1000" and
// LF rows drop out. The uppercase tag still matches because Create is caseless here. The lazy nick
// group crosses the inner "</td><td>" because the literal after it needs CRLF and indentation.
TEST(RegexObjectTest, GiftRowPatternOnAPage) {
    std::string page = "<html><body><p>共 2 页</p><table>\r\n";
    page += GiftRow("100", "小明");
    page += GiftRow("10", "小红");
    page += GiftRow("1000", "大王");
    page += GiftRow("100", "A😀");
    page += GiftRow("100", "Bob", "\n");  // LF line ends: not the site's row
    page += GiftRow("100", "a\rb");       // a dot takes CR
    page += GiftRow("100", "x</td><td>y");
    std::string upper = GiftRow("100", "Eve");
    // 16 is the length of `<td class="org">`, so only the tag itself is rewritten.
    upper.replace(upper.find("<td class=\"org\">"), 16, "<TD CLASS=\"org\">");
    page += upper;
    page += "</table></body></html>";

    RegexObject regex;
    ASSERT_TRUE(regex.Create(G(kGiftRowPattern), G(page)));
    const std::vector<std::string> expected = {"小明", "A😀", "a\rb", "x</td><td>y", "Eve"};
    ASSERT_EQ(regex.MatchCount(), static_cast<int>(expected.size()));
    for (int i = 1; i <= regex.MatchCount(); ++i) {
        EXPECT_EQ(regex.SubMatchText(i, 1), G(expected[i - 1])) << i;
    }
}

// The 2016 row fails the year literal. The third row's uid group stops at the embedded quote, so
// it reads "x".
TEST(RegexObjectTest, AdminRowPatternOnAPage) {
    auto row = [](const std::string& nick, const std::string& date, const std::string& uid) {
        return "<tr>\r\n    <td >" + nick + "</td>\r\n    <td >" + date +
               "</td>\r\n     <td><a href=\"/room/my/del_admin/" + uid +
               "\">打入冷宫</a></td>\r\n</tr>\r\n";
    };
    const std::string page = "<table>\r\n" + row("小明", "2015-01-30 12:00", "1001") +
                             row("老王", "2016-02-01 08:00", "1002") +
                             row("A😀", "2015-12-31", "x\"y") + "</table>";
    RegexObject regex;
    ASSERT_TRUE(regex.Create(G(kAdminRowPattern), G(page)));
    struct Row {
        std::string nick, date, uid;
    };
    const std::vector<Row> expected = {{"小明", "01-30 12:00", "1001"}, {"A😀", "12-31", "x"}};
    ASSERT_EQ(regex.MatchCount(), static_cast<int>(expected.size()));
    for (int i = 1; i <= regex.MatchCount(); ++i) {
        EXPECT_EQ(regex.SubMatchText(i, 1), G(expected[i - 1].nick)) << i;
        EXPECT_EQ(regex.SubMatchText(i, 2), G(expected[i - 1].date)) << i;
        EXPECT_EQ(regex.SubMatchText(i, 3), G(expected[i - 1].uid)) << i;
    }
}

// Rows with i divisible by 3 carry 100. For i from 0 to 19999 that is 6667 rows, which is (20000 +
// 2) / 3, and the last is i = 19998.
TEST(RegexObjectTest, ThousandsOfMatchesOnALongPage) {
    std::string page;
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i)
        page += GiftRow(i % 3 == 0 ? "100" : "50", "用户" + std::to_string(i));
    RegexObject regex;
    ASSERT_TRUE(regex.Create(G(kGiftRowPattern), G(page)));
    ASSERT_EQ(regex.MatchCount(), (kRows + 2) / 3);
    EXPECT_EQ(regex.SubMatchText(1, 1), G("用户0"));
    EXPECT_EQ(regex.SubMatchText(regex.MatchCount(), 1), G("用户19998"));
}

}  // namespace
}  // namespace roomdesk
