/*
 * Keeps a list view's text cells in one flat vector, row after row, with cell (row, column) at
 * index row * columns_ + column. Every public operation except ColumnCount takes the list's mutex.
 * SetRows, SetCells and AppendRows rebuild or extend the vector in one locked step. SetRows and
 * SetCells then clear a selection that the new row count no longer holds.
 */
#include "toolkit/memory_list_view.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace roomdesk {

// A negative column count becomes 0, so the index arithmetic never uses a negative row width.
MemoryListView::MemoryListView(int columnCount) : columns_(std::max(columnCount, 0)) {}

// Called only with mutex_ held, since it reads rows_.
bool MemoryListView::Inside(int row, int column) const {
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

int MemoryListView::AppendRow() {
    std::lock_guard lock(mutex_);
    cells_.resize(cells_.size() + columns_);
    // The row is added as empty cells, and rows_++ gives the new row's index: 3 on a list that had
    // 3 rows.
    return rows_++;
}

int MemoryListView::RowCount() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

int MemoryListView::ColumnCount() const { return columns_; }

void MemoryListView::SetCell(int row, int column, const Text& text) {
    std::lock_guard lock(mutex_);
    // An out-of-range cell is ignored. The size_t cast makes row * columns_ a size_t product
    // rather than an int one.
    if (Inside(row, column)) cells_[static_cast<std::size_t>(row) * columns_ + column] = text;
}

Text MemoryListView::Cell(int row, int column) const {
    std::lock_guard lock(mutex_);
    if (!Inside(row, column)) return {};
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
}

void MemoryListView::DeleteAllRows() {
    std::lock_guard lock(mutex_);
    cells_.clear();
    rows_ = 0;
    selected_ = -1;
}

int MemoryListView::SelectedRow() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

ListView::ViewMode MemoryListView::Mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::vector<ListView::Row> MemoryListView::Rows() const {
    std::lock_guard lock(mutex_);
    std::vector<Row> rows;
    rows.reserve(rows_);
    // The loop stops after rows_ rows, not after a count of cells, so it also ends when columns_
    // is 0.
    for (auto cell = cells_.begin(); rows.size() < static_cast<std::size_t>(rows_);
         cell += columns_) {
        rows.emplace_back(cell, cell + columns_);
    }
    return rows;
}

std::vector<Text> MemoryListView::Column(int column) const {
    std::lock_guard lock(mutex_);
    std::vector<Text> cells;
    if (column < 0 || column >= columns_) return cells;
    cells.reserve(rows_);
    // Starts at the column's offset and steps one row width: column 1 of a 3-column list reads
    // indices 1, 4, 7, and so on.
    for (std::size_t i = column; i < cells_.size(); i += columns_) cells.push_back(cells_[i]);
    return cells;
}

void MemoryListView::AppendLocked(std::vector<Row>& rows) {
    // Needs mutex_ held. Each row is cut or padded to columns_ cells before its texts are moved,
    // so a short row ends in empty cells and a long one loses its tail.
    cells_.reserve(cells_.size() + rows.size() * columns_);
    for (Row& row : rows) {
        row.resize(columns_);
        std::move(row.begin(), row.end(), std::back_inserter(cells_));
    }
    rows_ += static_cast<int>(rows.size());
}

void MemoryListView::SetRows(std::vector<Row> rows) {
    std::lock_guard lock(mutex_);
    cells_.clear();
    rows_ = 0;
    AppendLocked(rows);
    if (selected_ >= rows_) selected_ = -1;
}

void MemoryListView::SetCells(std::vector<Text> cells, int cellsPerRow) {
    const auto width = static_cast<std::size_t>(std::max(cellsPerRow, 1));
    // Rounds up: 5 cells at 2 per row make 3 rows, and the last row is padded.
    const std::size_t rows = (cells.size() + width - 1) / width;
    std::lock_guard lock(mutex_);
    if (width == static_cast<std::size_t>(columns_) && rows * width == cells.size()) {
        cells_ = std::move(cells);
    } else {
        cells_.assign(rows * columns_, Text());
        const std::size_t kept = std::min(width, static_cast<std::size_t>(columns_));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Cell i goes to row i / width, column i % width, and columns beyond the list's own
            // are dropped. With width 2 and columns_ 3, cell 3 lands in row 1, column 1, and
            // column 2 stays empty.
            if (i % width < kept) cells_[i / width * columns_ + i % width] = std::move(cells[i]);
        }
    }
    rows_ = static_cast<int>(rows);
    if (selected_ >= rows_) selected_ = -1;
}

void MemoryListView::ReadCells(const std::function<void(std::span<const Text> cells)>& read) const {
    std::lock_guard lock(mutex_);
    // The callback runs with mutex_ held, so it must not call back into this list.
    read(cells_);
}

int MemoryListView::AppendRows(std::vector<Row> rows) {
    std::lock_guard lock(mutex_);
    const int first = rows_;
    AppendLocked(rows);
    return first;
}

void MemoryListView::Select(int row) {
    std::lock_guard lock(mutex_);
    selected_ = row >= 0 && row < rows_ ? row : -1;
}

void MemoryListView::SetMode(ViewMode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

}  // namespace roomdesk
