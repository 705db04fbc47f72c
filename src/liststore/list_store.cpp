/*
 * Keeps a report-mode list as one flat vector indexed row * columns_ + column, beside a row count
 * and a selected row (-1 for none). Every method that touches rows, cells or the selection holds
 * mutex_ throughout, and Inside and AppendLocked expect it to be held already. Rows handed in are
 * padded or cut to the fixed column count.
 */
#include "liststore/list_store.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace roomdesk {

// A negative column count is taken as zero columns.
ListStore::ListStore(int columnCount) : columns_(std::max(columnCount, 0)) {}

bool ListStore::Inside(int row, int column) const {
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

int ListStore::AppendRow() {
    std::lock_guard lock(mutex_);
    cells_.resize(cells_.size() + columns_);
    // Returns the new row's index, which is the count before the append.
    return rows_++;
}

int ListStore::RowCount() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

int ListStore::ColumnCount() const { return columns_; }

void ListStore::SetCell(int row, int column, const Text& text) {
    std::lock_guard lock(mutex_);
    if (Inside(row, column)) cells_[static_cast<std::size_t>(row) * columns_ + column] = text;
}

Text ListStore::Cell(int row, int column) const {
    std::lock_guard lock(mutex_);
    if (!Inside(row, column)) return {};
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
}

void ListStore::DeleteAllRows() {
    std::lock_guard lock(mutex_);
    cells_.clear();
    rows_ = 0;
    selected_ = -1;
}

int ListStore::SelectedRow() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

ListView::ViewMode ListStore::Mode() const { return ViewMode::Report; }

std::vector<ListView::Row> ListStore::Rows() const {
    std::lock_guard lock(mutex_);
    std::vector<Row> rows;
    rows.reserve(rows_);
    for (auto cell = cells_.begin(); rows.size() < static_cast<std::size_t>(rows_);
         cell += columns_) {
        rows.emplace_back(cell, cell + columns_);
    }
    return rows;
}

std::vector<Text> ListStore::Column(int column) const {
    std::lock_guard lock(mutex_);
    std::vector<Text> cells;
    if (column < 0 || column >= columns_) return cells;
    cells.reserve(rows_);
    // Steps by columns_ from the column's first cell, giving one cell per row, top to bottom.
    for (std::size_t i = column; i < cells_.size(); i += columns_) cells.push_back(cells_[i]);
    return cells;
}

void ListStore::AppendLocked(std::vector<Row>& rows) {
    cells_.reserve(cells_.size() + rows.size() * columns_);
    for (Row& row : rows) {
        // Short rows get empty cells and long ones lose their extra cells, so the flat layout
        // stays aligned by row.
        row.resize(columns_);
        std::move(row.begin(), row.end(), std::back_inserter(cells_));
    }
    rows_ += static_cast<int>(rows.size());
}

void ListStore::SetRows(std::vector<Row> rows) {
    std::lock_guard lock(mutex_);
    cells_.clear();
    rows_ = 0;
    AppendLocked(rows);
    if (selected_ >= rows_) selected_ = -1;
}

void ListStore::SetCells(std::vector<Text> cells, int cellsPerRow) {
    const auto width = static_cast<std::size_t>(std::max(cellsPerRow, 1));
    const std::size_t rows = (cells.size() + width - 1) / width;
    std::lock_guard lock(mutex_);
    // Whole rows that are already as wide as the list are moved in without a copy.
    if (width == static_cast<std::size_t>(columns_) && rows * width == cells.size()) {
        cells_ = std::move(cells);
    } else {
        // Otherwise each cell is placed by its row and column. For example, 7 cells of width 3
        // going into 2 columns make 3 rows: cell 4 lands at index 3, cell 5 is dropped, and the
        // last row ends with an empty cell.
        cells_.assign(rows * columns_, Text());
        const std::size_t kept = std::min(width, static_cast<std::size_t>(columns_));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i % width < kept) cells_[i / width * columns_ + i % width] = std::move(cells[i]);
        }
    }
    rows_ = static_cast<int>(rows);
    if (selected_ >= rows_) selected_ = -1;
}

void ListStore::ReadCells(const std::function<void(std::span<const Text> cells)>& read) const {
    std::lock_guard lock(mutex_);
    // The span points into cells_ and the lock is held while read runs, so the span must not be
    // kept past the call.
    read(cells_);
}

int ListStore::AppendRows(std::vector<Row> rows) {
    std::lock_guard lock(mutex_);
    const int first = rows_;
    AppendLocked(rows);
    return first;
}

void ListStore::Select(int row) {
    std::lock_guard lock(mutex_);
    selected_ = row >= 0 && row < rows_ ? row : -1;
}

}  // namespace roomdesk
