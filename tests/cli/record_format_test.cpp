// The table, CSV and JSON forms of a list of records, and the terminal width of a text.
#include "cli/record_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/display_width.h"

namespace roomdesk::cli {
namespace {

constexpr std::string_view kColumns[] = {"rank", "nickname", "ok"};

std::string Written(RecordFormat format, const std::vector<Record>& records) {
    std::ostringstream out;
    WriteRecords(out, format, kColumns, records);
    return out.str();
}

const std::vector<Record> kRecords = {
    {{"rank", 1}, {"nickname", "观众1"}, {"ok", true}},
    {{"rank", 12}, {"nickname", "a,\"b\"\r\nc"}, {"ok", nullptr}},
    {{"rank", 3}, {"nickname", "A😀"}, {"ok", false}},
};

TEST(RecordFormatTest, TableColumnsLineUpInTerminalColumns) {
    EXPECT_EQ(Written(RecordFormat::kTable, kRecords),
              "rank  nickname  ok\n"
              "1     观众1     true\n"
              "12    a,\"b\"  c\n"
              "3     A😀       false\n");
    EXPECT_EQ(Written(RecordFormat::kTable, {}), "rank  nickname  ok\n");
}

TEST(RecordFormatTest, CsvFollowsRfc4180) {
    EXPECT_EQ(Written(RecordFormat::kCsv, kRecords),
              "rank,nickname,ok\r\n"
              "1,观众1,true\r\n"
              "12,\"a,\"\"b\"\"\r\nc\",\r\n"
              "3,A😀,false\r\n");
}

TEST(RecordFormatTest, JsonIsAnArrayOfOneObjectALine) {
    EXPECT_EQ(Written(RecordFormat::kJson, kRecords),
              "[\n"
              "  {\"rank\":1,\"nickname\":\"观众1\",\"ok\":true},\n"
              "  {\"rank\":12,\"nickname\":\"a,\\\"b\\\"\\r\\nc\",\"ok\":null},\n"
              "  {\"rank\":3,\"nickname\":\"A😀\",\"ok\":false}\n"
              "]\n");
    EXPECT_EQ(Written(RecordFormat::kJson, {}), "[]\n");
}

TEST(RecordFormatTest, FormatsByName) {
    EXPECT_EQ(RecordFormatNamed("csv"), RecordFormat::kCsv);
    EXPECT_EQ(RecordFormatNamed("json"), RecordFormat::kJson);
    EXPECT_EQ(RecordFormatNamed("table"), RecordFormat::kTable);
    EXPECT_EQ(RecordFormatNamed("CSV"), std::nullopt);
}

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
    EXPECT_EQ(FitColumns("观众观众", 7), "观众观…");
    std::ostringstream out;
    const std::string_view column[] = {"verdict"};
    WriteRecords(out, RecordFormat::kTable, column, {{{"verdict", std::string(100, 'x')}}});
    EXPECT_EQ(out.str(), "verdict\n" + std::string(59, 'x') + "…\n");
}

}  // namespace
}  // namespace roomdesk::cli
