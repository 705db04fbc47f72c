// The text that Ctrl+C puts on the clipboard from a list, in both windows: which rows, in which
// order, and what becomes of tabs and line breaks inside a cell.
#include "liststore/copied_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace roomdesk {
namespace {

TEST(CopiedRowsTest, SelectedRowsOrElseAllWithTheGivenLineBreak) {
    const std::vector<std::vector<Text>> cells = {
        {"20001", "a", "2015-03-04"}, {"20002", "b\tc", "x\r\ny"}, {"", "", ""}};
    const CellReader cell = [&cells](int row, int column) {
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    };
    struct Case {
        const char* what;
        int rows;
        std::vector<int> selected;
        std::string lineBreak;
        Text expected;
    };
    const Case cases[] = {
        {"none selected: every row", 3, {}, "\n", "20001\ta\t2015-03-04\n20002\tb c\tx  y\n\t\t\n"},
        {"the selected rows only", 3, {0, 2}, "\r\n", "20001\ta\t2015-03-04\r\n\t\t\r\n"},
        {"an empty list", 0, {}, "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CopiedRowsText(c.rows, 3, c.selected, cell, c.lineBreak), c.expected);
    }
}

}  // namespace
}  // namespace roomdesk
