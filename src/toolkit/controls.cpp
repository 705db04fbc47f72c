/*
 * Default ReadCells: moves every cell of a Rows() copy into one flat vector, row after row, and
 * hands that to read.
 */
#include "toolkit/controls.h"

#include <iterator>
#include <utility>

namespace roomdesk {

void ListView::ReadCells(const std::function<void(std::span<const Text> cells)>& read) const {
    std::vector<Row> rows = Rows();
    std::vector<Text> cells;
    cells.reserve(rows.size() * static_cast<std::size_t>(ColumnCount()));
    for (Row& row : rows) std::move(row.begin(), row.end(), std::back_inserter(cells));
    rows.clear();
    read(cells);
}

}  // namespace roomdesk
