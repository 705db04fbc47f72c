#include "cli/record_format.h"

#include <algorithm>
#include <string>

#include "cli/display_width.h"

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

void WriteCsv(std::ostream& out, std::span<const std::string_view> columns,
              const std::vector<Record>& records) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        out << (c ? "," : "") << CsvField(std::string(columns[c]));
    }
    out << "\r\n";
    for (const Record& record : records) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            out << (c ? "," : "") << CsvField(CellText(record.value(columns[c], Record())));
        }
        out << "\r\n";
    }
}

void WriteTable(std::ostream& out, std::span<const std::string_view> columns,
                const std::vector<Record>& records) {
    std::vector<std::vector<std::string>> lines(1);
    for (const std::string_view column : columns) lines[0].emplace_back(column);
    for (const Record& record : records) {
        auto& cells = lines.emplace_back();
        for (const std::string_view column : columns) {
            cells.push_back(
                FitColumns(SingleLine(CellText(record.value(column, Record()))), kMaxCellColumns));
        }
    }
    std::vector<int> widths(columns.size(), 0);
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

void WriteJson(std::ostream& out, const std::vector<Record>& records) {
    if (records.empty()) {
        out << "[]\n";
        return;
    }
    out << "[\n";
    for (std::size_t r = 0; r < records.size(); ++r) {
        out << "  " << records[r].dump(-1, ' ', false, Record::error_handler_t::replace)
            << (r + 1 < records.size() ? ",\n" : "\n");
    }
    out << "]\n";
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

void WriteRecords(std::ostream& out, RecordFormat format, std::span<const std::string_view> columns,
                  const std::vector<Record>& records) {
    switch (format) {
        case RecordFormat::kTable:
            return WriteTable(out, columns, records);
        case RecordFormat::kCsv:
            return WriteCsv(out, columns, records);
        case RecordFormat::kJson:
            return WriteJson(out, records);
    }
}

}  // namespace roomdesk::cli
