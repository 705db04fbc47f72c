// The three forms in which the command line writes a list of records (a ranking, the roster,
// the audit trail): an aligned table for people, CSV (RFC 4180) and JSON for programs.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace roomdesk::cli {

enum class RecordFormat { kTable, kCsv, kJson };

// The text with every line break and tab replaced by a blank, so it stays on one line.
std::string SingleLine(std::string text);

// "table", "csv" or "json"; nothing for any other name.
std::optional<RecordFormat> RecordFormatNamed(std::string_view name);

// A record: a JSON object holding the keys of the columns, in their order, each value a string,
// a number, true or false, or null.
using Record = nlohmann::ordered_json;

// Writes the records in UTF-8:
// - table: a header line of the column names, then one line per record, the columns padded
//   with blanks to line up on a terminal (wide characters count two columns) and two blanks
//   apart, no blank at a line's end; null is written as nothing. A value is written as
//   SingleLine makes it, its control characters escaped (EscapeControls), cut to 60 columns
//   (FitColumns).
// - csv: a header line, then one line per record, lines ending in CR LF; a field holding a
//   comma, a double quote, CR or LF is enclosed in double quotes, its quotes doubled. null is an
//   empty field, true and false are written as words.
// - json: an array of the records, one object per line, keys in column order.
void WriteRecords(std::ostream& out, RecordFormat format, std::span<const std::string_view> columns,
                  const std::vector<Record>& records);

// The widths of a table's columns, measured over its records before any is written, so that a
// list too long to hold can be written as a table a record at a time (read twice).
class TableWidths {
public:
    explicit TableWidths(std::span<const std::string_view> columns);
    void Add(const Record& record);

private:
    friend class RecordWriter;
    std::span<const std::string_view> columns_;
    std::vector<int> widths_;
};

// What WriteRecords writes, one record at a time, for lists too long to hold: CSV and JSON are
// written as the records come; a table keeps its cells until Finish, which writes it (its columns
// are as wide as their widest cell), unless its widths were measured first: then each line is
// written as its record comes (a cell wider than measured pushes the rest of its line right).
class RecordWriter {
public:
    RecordWriter(std::ostream& out, RecordFormat format, std::span<const std::string_view> columns);
    // A table with the widths measured.
    RecordWriter(std::ostream& out, const TableWidths& widths);
    void Add(const Record& record);
    void Finish();

private:
    std::ostream& out_;
    RecordFormat format_;
    std::span<const std::string_view> columns_;
    std::vector<std::vector<std::string>> table_;
    std::optional<std::vector<int>> widths_;
    std::size_t count_ = 0;
};

}  // namespace roomdesk::cli
