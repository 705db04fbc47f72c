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
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CsvLine(std::span<const std::string_view> columns, const Record* record) {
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
        cells.push_back(FitColumns(
            EscapeControls(SingleLine(CellText(record.value(column, Record())))), kMaxCellColumns));
    }
    return cells;
}

void WriteTable(std::ostream& out, const std::vector<std::vector<std::string>>& lines) {
    std::vector<int> widths(lines.front().size(), 0);
    for (const auto& cells : lines) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
        }
    }
    for (const auto& cells : lines) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            line += cells[c];
            if (c + 1 < cells.size()) {
                line.append(static_cast<std::size_t>(widths[c] - DisplayWidth(cells[c])) + 2, ' ');
            }
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}

}  // namespace

std::string SingleLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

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

void RecordWriter::Add(const Record& record) {
    switch (format_) {
        case RecordFormat::kTable:
            table_.push_back(TableCells(columns_, record));
            break;
        case RecordFormat::kCsv:
            out_ << CsvLine(columns_, &record);
            break;
        case RecordFormat::kJson:
            out_ << (count_ ? ",\n  " : "[\n  ")
                 << record.dump(-1, ' ', false, Record::error_handler_t::replace);
            break;
    }
    ++count_;
}

void RecordWriter::Finish() {
    switch (format_) {
        case RecordFormat::kTable:
            WriteTable(out_, table_);
            table_.clear();
            break;
        case RecordFormat::kCsv:
            break;
        case RecordFormat::kJson:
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
