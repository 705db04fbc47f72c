// The table, CSV and JSON forms of a list of records, and the terminal width of a text.
#include "cli/record_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/display_width.h"
#include "cli/terminal_text.h"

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

TEST(RecordFormatTest, AMeasuredTableIsWrittenAsItsRecordsComeAndLinesUpAsAWholeOne) {
    const std::string whole = Written(RecordFormat::kTable, kRecords);
    TableWidths widths(kColumns);
    for (const Record& record : kRecords) widths.Add(record);
    std::ostringstream out;
    RecordWriter writer(out, widths);
    std::size_t lines = 1;
    for (const Record& record : kRecords) {
        writer.Add(record);
        ++lines;
        // Each line is out before the next record is given.
        std::size_t end = 0;
        for (std::size_t i = 0; i < lines; ++i) end = whole.find('\n', end) + 1;
        EXPECT_EQ(out.str(), whole.substr(0, end));
    }
    writer.Finish();
    EXPECT_EQ(out.str(), whole);

    // A record wider than measured (a file that grew between the readings) pushes its own line
    // right, and nothing else.
    TableWidths narrow(kColumns);
    std::ostringstream late;
    RecordWriter lateWriter(late, narrow);
    lateWriter.Add({{"rank", 1}, {"nickname", "一二三四五六"}, {"ok", true}});
    lateWriter.Add(kRecords[0]);
    lateWriter.Finish();
    EXPECT_EQ(late.str(), "rank  nickname  ok\n1     一二三四五六  true\n1     观众1     true\n");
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

TEST(RecordFormatTest, ControlCharactersAreShownEscapedInATableAndKeptInCsvAndJson) {
    // A nickname that would set the terminal's title, ring, colour and move the cursor back.
    const std::string hostile =
        "\x1B]0;owned\x07\x1B[31mred\b\b\x7F\xC2\x9B"
        "2J";
    const std::vector<Record> records = {{{"rank", 1}, {"nickname", hostile}, {"ok", true}}};
    EXPECT_EQ(Written(RecordFormat::kTable, records),
              "rank  nickname" + std::string(37, ' ') +
                  "ok\n"
                  "1     \\e]0;owned\\x07\\e[31mred\\x08\\x08\\x7f\\u009b2J  true\n");
    EXPECT_EQ(Written(RecordFormat::kCsv, records),
              "rank,nickname,ok\r\n1," + hostile + ",true\r\n");
    const std::string json = Written(RecordFormat::kJson, records);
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
        // Bidirectional overrides, embeddings, isolates and marks reorder what follows them.
        {"\xE2\x80\xAEgnp.exe", "", "\\u202egnp.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8F", "",
         "\\u202a\\u202d\\u2066\\u2069\\u200f"},
        {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x80\x8D \xE2\x80", "",
         "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x80\x8D \xE2\x80"},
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
