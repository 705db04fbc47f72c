/*
 * Builds the clipboard text for a list's rows through a cell-reading callback. It copies the
 * chosen rows in the order given, or every row when the selection is empty, and ends each row, the
 * last included, with lineBreak.
 */
#include "liststore/copied_rows.h"

#include <algorithm>

namespace roomdesk {

Text CopiedRowsText(int rowCount, int columns, const std::vector<int>& selected,
                    const CellReader& cell, std::string_view lineBreak) {
    std::vector<int> rows = selected;
    if (rows.empty()) {
        for (int row = 0; row < rowCount; ++row) rows.push_back(row);
    }
    Text text;
    for (const int row : rows) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0) text += '\t';
            Text value = cell(row, column);
            // Tabs, CR and LF become blanks, so a cell's text never adds a column or a row.
            std::replace_if(
                value.begin(), value.end(),
                [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
            text += value;
        }
        text += lineBreak;
    }
    return text;
}

}  // namespace roomdesk
