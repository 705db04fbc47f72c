/*
 * Turns board rows into records for WriteRecords. A table gets display text, while CSV and JSON
 * get numbers, signed strings and booleans.
 */
#include "cli/board_records.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace roomdesk::cli {

namespace {

Record MovementRecord(const Movement& movement, RecordFormat format) {
    if (format == RecordFormat::kTable) return MovementMark(movement, false);
    switch (movement.kind) {
        case Movement::Kind::kUnknown:
            return nullptr;
        case Movement::Kind::kSame:
            return "0";
        case Movement::Kind::kUp:
            return "+" + std::to_string(movement.places);
        case Movement::Kind::kDown:
            return "-" + std::to_string(movement.places);
        case Movement::Kind::kNew:
            return "new";
    }
    // Reached only for a kind outside the listed enumerators, which is written as null.
    return nullptr;
}

Record ShareRecord(double share, RecordFormat format) {
    // The share is a fraction, rounded to two decimals of a percent. For example, 0.123456 gives
    // 1234.56, which rounds to 1235, then 12.35. A table writes "12.35%", while CSV and JSON write
    // the number.
    const double percent = std::round(share * 10000.0) / 100.0;
    if (format != RecordFormat::kTable) return percent;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", percent);
    return std::string(text);
}

Record BoardRecord(const BoardRow& row, RecordFormat format) {
    Record record;
    record["rank"] = row.place;
    record["nickname"] = row.nickname;
    record["total"] = row.total;
    record["share"] = ShareRecord(row.share, format);
    record["movement"] = MovementRecord(row.movement, format);
    // A viewer with no place in the last range gets null, not 0.
    record["last"] = row.lastRangePlace ? Record(*row.lastRangePlace) : Record(nullptr);
    if (format == RecordFormat::kTable) {
        // A table shows "yes" or an empty cell, while CSV and JSON get true or false.
        record["admin"] = row.administrator ? Record("yes") : Record(nullptr);
    } else {
        record["admin"] = row.administrator;
    }
    return record;
}

}  // namespace

void WriteBoard(std::ostream& out, RecordFormat format, const std::vector<BoardRow>& rows) {
    std::vector<Record> records;
    records.reserve(rows.size());
    for (const BoardRow& row : rows) records.push_back(BoardRecord(row, format));
    WriteRecords(out, format, kBoardColumns, records);
}

}  // namespace roomdesk::cli
