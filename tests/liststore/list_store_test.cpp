/*
 * Checks MemoryListView, an in-memory list with a fixed column count. Cells outside the rows or
 * columns read empty and ignore writes. Rows appended one by one or in batches are numbered from
 * the end. Bulk rows and flat cell sequences are cut or padded to the column count. The one
 * selected row is kept only while that row still exists. Most tests start from the 2 x 3 Grid and
 * compare Rows() snapshots with an expected vector; the last test runs writer and reader threads
 * together, then checks that every row came out whole and exactly once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/memory_list_view.h"

namespace roomdesk {
namespace {

using Row = ListView::Row;

// A 2 x 3 list whose cells read "r<row>c<column>".
std::vector<Row> Grid() { return {{"r0c0", "r0c1", "r0c2"}, {"r1c0", "r1c1", "r1c2"}}; }

// Each case reads a position and then writes "x" there. Inside positions must change exactly that
// cell; outside ones, including the INT_MAX and INT_MIN rows at the ends of int, must change
// nothing.
TEST(MemoryListViewTest, CellsOutsideTheListReadEmptyAndCannotBeWritten) {
    struct Case {
        const char* what;
        int row;
        int column;
        bool inside;
    };
    const Case cases[] = {
        {"first cell", 0, 0, true},
        {"last cell", 1, 2, true},
        {"row -1", -1, 0, false},
        {"row -1, last column", -1, 2, false},
        {"row past the end", 2, 0, false},
        {"column -1", 1, -1, false},
        {"column past the end", 0, 3, false},
        {"huge row", INT_MAX, 0, false},
        {"lowest row", INT_MIN, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, so a write in one case cannot show up in the next.
        MemoryListView list(3);
        list.SetRows(Grid());
        std::vector<Row> expected = Grid();
        // For an outside case the conditional picks Text() and never evaluates
        // expected[c.row][c.column], so no out-of-range vector access happens.
        EXPECT_EQ(list.Cell(c.row, c.column), c.inside ? expected[c.row][c.column] : Text());
        list.SetCell(c.row, c.column, "x");
        if (c.inside) expected[c.row][c.column] = "x";
        // A write outside changes no other cell (column 3 of row 0 is not row 1's column 0).
        EXPECT_EQ(list.Rows(), expected);
        // An inside cell now reads "x"; an outside one still reads empty, so the dropped write is
        // not stored anywhere a read could find it.
        EXPECT_EQ(list.Cell(c.row, c.column), c.inside ? "x" : "");
    }
}

// AppendRow returns the index of the new row, which equals the row count before the append.
TEST(MemoryListViewTest, AppendedRowsAreEmptyAndNumberedFromTheEnd) {
    MemoryListView list(3);
    EXPECT_EQ(list.AppendRow(), 0);
    list.SetCell(0, 1, "a");
    EXPECT_EQ(list.AppendRow(), 1);
    EXPECT_EQ(list.Rows(), (std::vector<Row>{{"", "a", ""}, {"", "", ""}}));

    // The old row 0 must not survive DeleteAllRows: reading it gives empty, and the next append
    // starts again at index 0.
    list.DeleteAllRows();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.Cell(0, 1), "");
    EXPECT_EQ(list.AppendRow(), 0);
    EXPECT_EQ(list.Cell(0, 1), "") << "a row appended after deleting all must be empty";
    // AppendRows returns the index of its first row. With one row present, {"b"} and {"c"} land at
    // 1 and 2, so the next AppendRow gets 3 and Cell(2, 0) is "c".
    EXPECT_EQ(list.AppendRows({{"b"}, {"c"}}), 1);
    EXPECT_EQ(list.AppendRow(), 3);
    EXPECT_EQ(list.Cell(2, 0), "c");
}

// SetRows replaces every row. The four-cell row loses "dropped", {"x"} gains two empty cells and
// {} becomes three empty cells, so there are 3 rows and column 3 still reads empty.
TEST(MemoryListViewTest, BulkRowsAreFittedToTheColumnCount) {
    MemoryListView list(3);
    list.SetRows({{"a", "b", "c", "dropped"}, {"x"}, {}});
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Rows(), (std::vector<Row>{{"a", "b", "c"}, {"x", "", ""}, {"", "", ""}}));
    EXPECT_EQ(list.Cell(0, 3), "");

    // The test requires Rows() to give a snapshot that later SetCell calls do not change.
    const std::vector<Row> snapshot = list.Rows();
    list.SetCell(0, 0, "changed");
    EXPECT_EQ(snapshot[0][0], "a") << "a snapshot does not follow later changes";

    // An empty SetRows leaves no rows at all, not one empty row.
    list.SetRows({});
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(list.Rows().empty());
}

// SetCells splits a flat sequence into rows of cellsPerRow and fits each row to three columns. For
// "wider rows are cut", eight cells at 4 per row give {a,b,c,x} and {d,e,f,y}, each cut to three.
TEST(MemoryListViewTest, CellsInBulkAreFittedToTheColumnCount) {
    struct Case {
        const char* what;
        std::vector<Text> cells;
        int cellsPerRow;
        std::vector<Row> expected;
    };
    const Case cases[] = {
        {"whole rows", {"a", "b", "c", "d", "e", "f"}, 3, {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"a short last row is padded", {"a", "b", "c", "d"}, 3, {{"a", "b", "c"}, {"d", "", ""}}},
        {"wider rows are cut",
         {"a", "b", "c", "x", "d", "e", "f", "y"},
         4,
         {{"a", "b", "c"}, {"d", "e", "f"}}},
        {"narrower rows are padded", {"a", "b", "c", "d"}, 2, {{"a", "b", ""}, {"c", "d", ""}}},
        {"fewer than one cell a row counts as one", {"a", "b"}, 0, {{"a", "", ""}, {"b", "", ""}}},
        {"no cells, no rows", {}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryListView list(3);
        list.SetRows(Grid());
        list.Select(1);
        // Row 1 is selected before the rewrite, so the checks below show whether the selection
        // survives.
        list.SetCells(c.cells, c.cellsPerRow);
        EXPECT_EQ(list.Rows(), c.expected);
        EXPECT_EQ(list.RowCount(), static_cast<int>(c.expected.size()));
        // The selection of row 1 survives only if the new content has a row 1, that is more than
        // one row; otherwise it becomes -1.
        EXPECT_EQ(list.SelectedRow(), c.expected.size() > 1 ? 1 : -1);
        // Columns -1 and 3 are outside and must give an empty vector; columns 0 to 2 must list
        // that column's cell from each expected row, in order.
        for (int column = -1; column <= 3; ++column) {
            std::vector<Text> expected;
            if (column >= 0 && column < 3) {
                for (const Row& row : c.expected) expected.push_back(row[column]);
            }
            EXPECT_EQ(list.Column(column), expected) << "column " << column;
        }
    }

    // With zero columns, SetCells still makes one row per cellsPerRow cells (two cells at 1 per
    // row give two rows), but each row holds no cell.
    MemoryListView bare(0);
    bare.SetCells({"a", "b"}, 1);
    EXPECT_EQ(bare.Rows(), (std::vector<Row>{{}, {}}));
    EXPECT_TRUE(bare.Column(0).empty());
}

// A zero-column list still counts rows. AppendRows returns 1 because one row already exists, and
// writes are dropped because there is no column.
TEST(MemoryListViewTest, ListWithoutColumnsCountsRowsButHoldsNoCell) {
    MemoryListView list(0);
    EXPECT_EQ(list.ColumnCount(), 0);
    EXPECT_EQ(list.AppendRow(), 0);
    EXPECT_EQ(list.AppendRows({{"a"}, {"b"}}), 1);
    list.SetCell(0, 0, "x");
    EXPECT_EQ(list.Cell(0, 0), "");
    EXPECT_EQ(list.Rows(), (std::vector<Row>{{}, {}, {}}));
}

// SetRows keeps the selection when the new list still reaches that index and clears it to -1
// otherwise: row 2 selected, then rewritten to 2 rows, gives -1.
TEST(MemoryListViewTest, SelectionFollowsTheRowsThatRemain) {
    struct Case {
        const char* what;
        int selectBefore;
        int rowsAfter;  // the list is rewritten with SetRows to this many rows
        int expected;
    };
    const Case cases[] = {
        {"row kept", 1, 3, 1},       {"last row kept", 2, 3, 2},      {"row gone", 2, 2, -1},
        {"all rows gone", 0, 0, -1}, {"nothing selected", -1, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryListView list(3);
        list.SetRows(std::vector<Row>(3));
        list.Select(c.selectBefore);
        list.SetRows(std::vector<Row>(c.rowsAfter, Row{"n"}));
        EXPECT_EQ(list.SelectedRow(), c.expected);
    }

    MemoryListView list(3);
    list.SetRows(std::vector<Row>(3));
    // Each of -1, 3 and INT_MAX must read back as -1, not clamped to the nearest row.
    for (int outside : {-1, 3, INT_MAX}) {
        list.Select(outside);
        EXPECT_EQ(list.SelectedRow(), -1) << outside;
    }
    list.Select(2);
    list.AppendRows({{"more"}});
    list.AppendRow();
    EXPECT_EQ(list.SelectedRow(), 2) << "appending keeps the selection";
    // DeleteAllRows clears the selection, and rows appended later at the same indices do not bring
    // it back.
    list.DeleteAllRows();
    EXPECT_EQ(list.SelectedRow(), -1);
    list.AppendRows(std::vector<Row>(5));
    EXPECT_EQ(list.SelectedRow(), -1) << "a deleted selection does not come back";
}

// Writers append rows one at a time (append, then write the cells of the index they got) and in
// batches while readers take snapshots and read cells; every row must end up whole and once.
TEST(MemoryListViewTest, ConcurrentWritersLoseNoRowAndMixNoCells) {
    // Six writers at 2000 rows each give 12000 rows at the end; kBatch 25 divides 2000, so each
    // batch writer appends 80 full batches.
    constexpr int kSingleWriters = 4;
    constexpr int kBatchWriters = 2;
    constexpr int kRowsPerWriter = 2000;
    constexpr int kBatch = 25;
    MemoryListView list(3);

    std::vector<std::thread> threads;
    threads.reserve(kSingleWriters + kBatchWriters);
    for (int w = 0; w < kSingleWriters; ++w) {
        threads.emplace_back([&list, w] {
            for (int i = 0; i < kRowsPerWriter; ++i) {
                // The single writers rely on AppendRow returning their own row's index, so their
                // three SetCell calls land there while other threads append.
                const int row = list.AppendRow();
                list.SetCell(row, 0, "s" + std::to_string(w));
                list.SetCell(row, 1, std::to_string(i));
                // In both kinds of writer the third cell is the first two joined by ":", which is
                // what the final check uses to detect mixed rows.
                list.SetCell(row, 2, "s" + std::to_string(w) + ":" + std::to_string(i));
            }
        });
    }
    for (int w = 0; w < kBatchWriters; ++w) {
        threads.emplace_back([&list, w] {
            for (int i = 0; i < kRowsPerWriter; i += kBatch) {
                std::vector<Row> rows;
                for (int k = i; k < i + kBatch; ++k) {
                    const std::string writer = "b" + std::to_string(w);
                    rows.push_back({writer, std::to_string(k), writer + ":" + std::to_string(k)});
                }
                list.AppendRows(std::move(rows));
            }
        });
    }
    // The atomic flag lets the reader thread see the stop set by the main thread.
    std::atomic<bool> writing = true;
    std::thread reader([&] {
        while (writing) {
            // Every row in any snapshot must already hold three cells, even one that was just
            // appended and not yet written.
            for (const Row& row : list.Rows()) ASSERT_EQ(row.size(), 3u);
            // Before any append RowCount() - 1 is -1, so this also exercises an outside read while
            // rows grow.
            list.Cell(list.RowCount() - 1, 2);
            list.Select(list.RowCount() / 2);
            list.SelectedRow();
        }
    });
    for (std::thread& t : threads) t.join();
    // The flag is cleared only after every writer has joined, so the reader keeps racing them to
    // the end.
    writing = false;
    reader.join();

    const std::vector<Row> rows = list.Rows();
    // 12000 = (4 + 2) * 2000; a lost append would show here.
    ASSERT_EQ(rows.size(), static_cast<size_t>((kSingleWriters + kBatchWriters) * kRowsPerWriter));
    std::set<std::string> seen;
    for (const Row& row : rows) {
        // A mismatch between the third cell and the first two means cells of different rows mixed;
        // each writer and index pair is unique, so the set catches a row listed twice.
        EXPECT_EQ(row[2], row[0] + ":" + row[1]) << "cells of different rows mixed";
        EXPECT_TRUE(seen.insert(row[2]).second) << row[2] << " listed twice";
    }
}

}  // namespace
}  // namespace roomdesk
