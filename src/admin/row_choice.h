// The row that a popup menu was opened on, held from the opening to the choice of an item, so
// that the item acts on the person the owner right-clicked and on nobody else: a list rewritten
// meanwhile (an update, a roster check) may hold someone else in that row by then.
#pragma once

#include "text/text_ops.h"
#include "toolkit/controls.h"

namespace roomdesk {

struct RowChoice {
    int row = -1;  // -1: no row was selected
    Text key;      // what the row held in the list's key column; empty for no row
};

// The list's selected row and what it holds in `keyColumn`.
RowChoice ChoiceOf(const ListView& list, int keyColumn);

// True when the list's row still holds the choice's key in `keyColumn` (always for no row).
bool StillHolds(const ListView& list, int keyColumn, const RowChoice& choice);

}  // namespace roomdesk
