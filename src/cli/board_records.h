// The board as the command line writes it (board and history): a record per viewer.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "cli/record_format.h"
#include "history/board.h"

namespace roomdesk::cli {

// The place, the nickname, the total, the share of the period's sum in percent, the movement
// since the ranking before ("↑2", "↓1", "—", "new" in a table; "+2", "-1", "0", "new" in CSV and
// JSON; nothing when no ranking before is known), the place in the last ranking of the range
// before, and whether the viewer is an administrator.
inline constexpr std::string_view kBoardColumns[] = {"rank",     "nickname", "total", "share",
                                                     "movement", "last",     "admin"};

void WriteBoard(std::ostream& out, RecordFormat format, const std::vector<BoardRow>& rows);

}  // namespace roomdesk::cli
