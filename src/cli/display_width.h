// How many terminal columns a text takes, for tables that line up.
#pragma once

#include <string>
#include <string_view>

namespace roomdesk::cli {

// The columns of a UTF-8 text on a terminal: two for each wide or full-width character (CJK
// ideographs, full-width forms, most emoji), none for combining marks and zero-width characters,
// one for every other character. Malformed bytes count one column each.
int DisplayWidth(std::string_view utf8);

// The text when it takes at most `columns` columns; otherwise as many of its first characters
// as take at most `columns` - 1 columns, followed by "…".
std::string FitColumns(std::string_view utf8, int columns);

}  // namespace roomdesk::cli
