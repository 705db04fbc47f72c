/*
 * Records the list's selected row and its key cell, so the same cell can be compared again before
 * a menu item acts.
 */
#include "admin/row_choice.h"

namespace roomdesk {

RowChoice ChoiceOf(const ListView& list, int keyColumn) {
    const int row = list.SelectedRow();
    return {row, list.Cell(row, keyColumn)};
}

bool StillHolds(const ListView& list, int keyColumn, const RowChoice& choice) {
    return list.Cell(choice.row, keyColumn) == choice.key;
}

}  // namespace roomdesk
