// A list view held in memory. It is the store of the off-view work lists in every window, and
// every list of the headless window, so it stands on its own: it needs no window.
#pragma once

#include <vector>

#include "toolkit/control_state.h"
#include "toolkit/controls.h"

namespace roomdesk {

// Cells are kept row by row in one flat array, so a list of a million rows costs one Text per
// cell and no allocation per row. Thread-safe: every operation takes the list's one mutex. It
// always shows in report mode.
class ListStore : public ControlState<ListView> {
public:
    explicit ListStore(int columnCount);

    int AppendRow() override;
    int RowCount() const override;
    int ColumnCount() const override;
    void SetCell(int row, int column, const Text& text) override;
    Text Cell(int row, int column) const override;
    void DeleteAllRows() override;
    int SelectedRow() const override;
    ViewMode Mode() const override;
    std::vector<Row> Rows() const override;
    std::vector<Text> Column(int column) const override;
    void SetRows(std::vector<Row> rows) override;
    // Takes the cells over as they are when they hold whole rows of ColumnCount() cells.
    void SetCells(std::vector<Text> cells, int cellsPerRow) override;
    int AppendRows(std::vector<Row> rows) override;
    // Hands over the list's own cells, without a copy.
    void ReadCells(const std::function<void(std::span<const Text> cells)>& read) const override;

    // Selects one row, as the user's click on it would; -1, or a row outside the list, leaves
    // none selected.
    void Select(int row);

private:
    bool Inside(int row, int column) const;
    void AppendLocked(std::vector<Row>& rows);

    const int columns_;
    int rows_ = 0;
    std::vector<Text> cells_;  // rows_ * columns_ cells, row after row
    int selected_ = -1;
};

}  // namespace roomdesk
