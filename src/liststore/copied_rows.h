// What the copy keys (Ctrl+C) put on the clipboard from a list of the window, in both windows.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "text/text_ops.h"

namespace roomdesk {

// Gives the text of a list's cell: its row and its column.
using CellReader = std::function<Text(int row, int column)>;

// The selected rows of a list of `rowCount` rows (`selected`, in list order), or every row when
// none is selected: each row's `columns` cells joined by tabs and followed by `lineBreak`; a tab,
// CR or LF inside a cell becomes a blank. Hidden columns are copied too, so a copied roster row
// names the administrator's uid.
Text CopiedRowsText(int rowCount, int columns, const std::vector<int>& selected,
                    const CellReader& cell, std::string_view lineBreak);

}  // namespace roomdesk
