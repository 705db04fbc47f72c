// The table, CSV and JSON forms of a list of records, and the terminal width of a text.
#include "cli/record_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/display_width.h"
#include "cli/terminal_text.h"

namespace roomdesk::cli {
namespace {

// Cells are written in this column order, and each is looked up by name in its record.
constexpr std::string_view kColumns[] = {"rank", "nickname", "ok"};

std::string Written(RecordFormat format, const std::vector<Record>& records) {
    std::ostringstream out;
    WriteRecords(out, format, kColumns, records);
    return out.str();
}

// The three records cover a CJK name, a comma, quotes and CRLF inside one field, an emoji, and
// true, false and null.
const std::vector<Record> kRecords = {
    {{"rank", 1}, {"nickname", "观众1"}, {"ok", true}},
    {{"rank", 12}, {"nickname", "a,\"b\"\r\nc"}, {"ok", nullptr}},
    {{"rank", 3}, {"nickname", "A😀"}, {"ok", false}},
};

// Each column is padded to its widest cell in terminal columns plus two spaces: "nickname" is 8
// wide and "观众1" takes 5, so 5 spaces follow it, and "A😀" takes 3, so 7 follow it.
TEST(RecordFormatTest, TableColumnsLineUpInTerminalColumns) {
    EXPECT_EQ(Written(RecordFormat::kTable, kRecords),
              "rank  nickname  ok\n"
              "1     观众1     true\n"
              "12    a,\"b\"  c\n"
              "3     A😀       false\n");
    // The header is written even when there are no records.
    EXPECT_EQ(Written(RecordFormat::kTable, {}), "rank  nickname  ok\n");
}

// Lines end in CRLF, the field holding a comma, quotes and CRLF is quoted with its quotes doubled,
// and null becomes an empty field.
TEST(RecordFormatTest, CsvFollowsRfc4180) {
    EXPECT_EQ(Written(RecordFormat::kCsv, kRecords),
              "rank,nickname,ok\r\n"
              "1,观众1,true\r\n"
              "12,\"a,\"\"b\"\"\r\nc\",\r\n"
              "3,A😀,false\r\n");
}

// Every object but the last is followed by a comma, and an empty list collapses to "[]" on one
// line.
TEST(RecordFormatTest, JsonIsAnArrayOfOneObjectALine) {
    EXPECT_EQ(Written(RecordFormat::kJson, kRecords),
              "[\n"
              "  {\"rank\":1,\"nickname\":\"观众1\",\"ok\":true},\n"
              "  {\"rank\":12,\"nickname\":\"a,\\\"b\\\"\\r\\nc\",\"ok\":null},\n"
              "  {\"rank\":3,\"nickname\":\"A😀\",\"ok\":false}\n"
              "]\n");
    EXPECT_EQ(Written(RecordFormat::kJson, {}), "[]\n");
}

TEST(RecordFormatTest, ControlCharactersAreShownEscapedInATableAndKeptInCsvAndJson) {
    // A nickname that would set the terminal's title, ring, colour and move the cursor back.
    const std::string hostile =
        "\x1B]0;owned\x07\x1B[31mred\b\b\x7F\xC2\x9B"
        "2J";
    const std::vector<Record> records = {{{"rank", 1}, {"nickname", hostile}, {"ok", true}}};
    // The escaped nickname is 43 columns wide, so the header pads "nickname" with 37 spaces, which
    // is 43 plus the two-space gap minus its own 8.
    EXPECT_EQ(Written(RecordFormat::kTable, records),
              "rank  nickname" + std::string(37, ' ') +
                  "ok\n"
                  "1     \\e]0;owned\\x07\\e[31mred\\x08\\x08\\x7f\\u009b2J  true\n");
    EXPECT_EQ(Written(RecordFormat::kCsv, records),
              "rank,nickname,ok\r\n1," + hostile + ",true\r\n");
    const std::string json = Written(RecordFormat::kJson, records);
    // JSON escapes every control byte, yet parsing it gives back the original bytes.
    EXPECT_EQ(Record::parse(json)[0]["nickname"], hostile);
    EXPECT_EQ(json.find('\x1B'), std::string::npos);
}

TEST(TerminalTextTest, EveryControlCharacterIsEscapedAndNothingElse) {
    const struct {
        std::string text;
        std::string keep;
        std::string shown;
    } cases[] = {
        {"plain 观众 A😀 \\e", "", "plain 观众 A😀 \\e"},
        {std::string("\0\x01\x1F", 3), "", "\\x00\\x01\\x1f"},
        {"a\nb\tc", "", "a\\x0ab\\x09c"},
        {"a\nb\tc", "\n", "a\nb\\x09c"},
        {"\xC2\x80\xC2\x9F\xC2\xA0", "", "\\u0080\\u009f\xC2\xA0"},
        {"cut \xC2", "", "cut \xC2"},
        // Direction overrides and isolates would reorder the rest of a table's line (a total
        // read backwards); the marks that only hint at a direction stay.
        {"a\u202Eb\u202Ac\u2066d\u2069", "", "a\\u202eb\\u202ac\\u2066d\\u2069"},
        {"a\u200Fb\u2067\u2068", "", "a\u200Fb\\u2067\\u2068"},
        {"cut \xE2\x80", "", "cut \xE2\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapeControls(c.text, c.keep), c.shown);
    }
}

TEST(RecordFormatTest, FormatsByName) {
    EXPECT_EQ(RecordFormatNamed("csv"), RecordFormat::kCsv);
    EXPECT_EQ(RecordFormatNamed("json"), RecordFormat::kJson);
    EXPECT_EQ(RecordFormatNamed("table"), RecordFormat::kTable);
    // Format names are matched case-sensitively.
    EXPECT_EQ(RecordFormatNamed("CSV"), std::nullopt);
}

// A fullwidth letter and an emoji take 2 columns, a combining accent and a zero-width space take
// 0, and a byte that is not valid UTF-8 counts as 1.
TEST(DisplayWidthTest, WideCharactersTakeTwoColumnsAndMarksNone) {
    const struct {
        const char* text;
        int columns;
    } cases[] = {
        {"", 0},  {"abc", 3},     {"观众1", 5},    {"Ａ", 2},
        {"😀", 2}, {"e\u0301", 1}, {"a\u200Bb", 2}, {"\xFF", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.columns) << c.text;
}

TEST(DisplayWidthTest, ALongTextIsCutToItsColumnsWithAnEllipsis) {
    EXPECT_EQ(FitColumns("abcdef", 6), "abcdef");
    EXPECT_EQ(FitColumns("abcdef", 5), "abcd…");
    // A wide character that would pass the limit is left out whole.
    EXPECT_EQ(FitColumns("观众观众", 6), "观众…");
    // The ellipsis takes one column: "观众观" is 6 columns, so 7 fits it together with the ellipsis,
    // while with 6 only "观众" fits beside it.
    EXPECT_EQ(FitColumns("观众观众", 7), "观众观…");
    std::ostringstream out;
    const std::string_view column[] = {"verdict"};
    WriteRecords(out, RecordFormat::kTable, column, {{{"verdict", std::string(100, 'x')}}});
    // A table cell is capped at 60 columns, so 100 x's become 59 x's and the ellipsis.
    EXPECT_EQ(out.str(), "verdict\n" + std::string(59, 'x') + "…\n");
}

}  // namespace
}  // namespace roomdesk::cli
