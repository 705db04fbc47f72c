/*
 * Writes lists of JSON records as an aligned table, as CSV or as a JSON array, taking each column
 * from the records by name. RecordWriter has two table modes. Built from a format, it keeps every
 * row and measures them at Finish. Built from a TableWidths that has already seen every record, it
 * writes each line at once. Callers make the writer, Add each record, then call Finish.
 */
#include "cli/record_format.h"

#include <algorithm>
#include <string>

#include "cli/display_width.h"
#include "cli/terminal_text.h"

namespace roomdesk::cli {

namespace {

// The widest a table's cell is shown.
constexpr int kMaxCellColumns = 60;

// A value as the text of a table cell or a CSV field.
std::string CellText(const Record& value) {
    // A missing column reads as null and gives an empty cell. Strings go in without JSON quotes;
    // numbers and other values go in as JSON text.
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string CsvField(const std::string& text) {
    // Only a field holding a comma, a quote or a line break is quoted, with its quotes doubled:
    // a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CsvLine(std::span<const std::string_view> columns, const Record* record) {
    // Without a record, the column names themselves make the header line. Every line ends in CR
    // LF.
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c) line += ',';
        line += CsvField(record ? CellText(record->value(columns[c], Record()))
                                : std::string(columns[c]));
    }
    return line + "\r\n";
}

std::vector<std::string> TableCells(std::span<const std::string_view> columns,
                                    const Record& record) {
    std::vector<std::string> cells;
    for (const std::string_view column : columns) {
        // Line breaks and tabs become blanks before EscapeControls runs, and the cell is cut to 60
        // columns, so one row stays one line.
        cells.push_back(FitColumns(
            EscapeControls(SingleLine(CellText(record.value(column, Record())))), kMaxCellColumns));
    }
    return cells;
}

int CellWidth(const std::string& cell) { return DisplayWidth(cell); }

// One line of a table: each cell padded to its column's width (a cell wider than its column
// pushes the rest of its line right), two blanks apart, no blank at the end.
void WriteTableLine(std::ostream& out, const std::vector<std::string>& cells,
                    const std::vector<int>& widths) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        line += cells[c];
        if (c + 1 < cells.size()) {
            // Each cell is padded two blanks past its column's width: a 2-column cell in a
            // 5-column column gets 5 blanks, and a wider cell gets just the 2.
            const int pad = std::max(widths[c] - CellWidth(cells[c]), 0) + 2;
            line.append(static_cast<std::size_t>(pad), ' ');
        }
    }
    // Blanks at the line's end are dropped; an all-blank line becomes empty.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
}

std::vector<std::string> HeaderCells(std::span<const std::string_view> columns) {
    return {columns.begin(), columns.end()};
}

void WidenTo(std::vector<int>& widths, const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        widths[c] = std::max(widths[c], CellWidth(cells[c]));
    }
}

void WriteTable(std::ostream& out, const std::vector<std::vector<std::string>>& lines) {
    // The first row is the header the constructor put in table_, so its size gives the column
    // count.
    std::vector<int> widths(lines.front().size(), 0);
    for (const auto& cells : lines) WidenTo(widths, cells);
    for (const auto& cells : lines) WriteTableLine(out, cells, widths);
}

}  // namespace

std::string SingleLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

TableWidths::TableWidths(std::span<const std::string_view> columns)
    : columns_(columns), widths_(columns.size(), 0) {
    // The header's own widths are the starting point, so no column is narrower than its name.
    WidenTo(widths_, HeaderCells(columns));
}

void TableWidths::Add(const Record& record) { WidenTo(widths_, TableCells(columns_, record)); }

std::optional<RecordFormat> RecordFormatNamed(std::string_view name) {
    if (name == "table") return RecordFormat::kTable;
    if (name == "csv") return RecordFormat::kCsv;
    if (name == "json") return RecordFormat::kJson;
    return std::nullopt;
}

RecordWriter::RecordWriter(std::ostream& out, RecordFormat format,
                           std::span<const std::string_view> columns)
    : out_(out), format_(format), columns_(columns) {
    switch (format_) {
        case RecordFormat::kTable:
            table_.emplace_back(columns.begin(), columns.end());
            break;
        case RecordFormat::kCsv:
            out_ << CsvLine(columns_, nullptr);
            break;
        case RecordFormat::kJson:
            break;
    }
}

RecordWriter::RecordWriter(std::ostream& out, const TableWidths& widths)
    : out_(out), format_(RecordFormat::kTable), columns_(widths.columns_), widths_(widths.widths_) {
    // The widths were measured beforehand, so the header can go out first.
    WriteTableLine(out_, HeaderCells(columns_), *widths_);
}

void RecordWriter::Add(const Record& record) {
    switch (format_) {
        case RecordFormat::kTable:
            if (widths_) {
                WriteTableLine(out_, TableCells(columns_, record), *widths_);
            } else {
                table_.push_back(TableCells(columns_, record));
            }
            break;
        case RecordFormat::kCsv:
            out_ << CsvLine(columns_, &record);
            break;
        case RecordFormat::kJson:
            // The first record opens the array. Invalid UTF-8 in a string is replaced rather than
            // thrown on.
            out_ << (count_ ? ",\n  " : "[\n  ")
                 << record.dump(-1, ' ', false, Record::error_handler_t::replace);
            break;
    }
    ++count_;
}

void RecordWriter::Finish() {
    switch (format_) {
        case RecordFormat::kTable:
            if (!widths_) WriteTable(out_, table_);
            table_.clear();
            break;
        case RecordFormat::kCsv:
            break;
        case RecordFormat::kJson:
            // No records gives "[]" rather than an unclosed bracket.
            out_ << (count_ ? "\n]\n" : "[]\n");
            break;
    }
}

void WriteRecords(std::ostream& out, RecordFormat format, std::span<const std::string_view> columns,
                  const std::vector<Record>& records) {
    RecordWriter writer(out, format, columns);
    for (const Record& record : records) writer.Add(record);
    writer.Finish();
}

}  // namespace roomdesk::cli
