// roomdesk-cli history: what the history kept, without asking the site: the recorded ranges of
// the periods, or the last board of one range.
#pragma once

#include <string>
#include <string_view>

#include "cli/command.h"

namespace CLI {
class Option;
}

namespace roomdesk::cli {

// The columns of the list of ranges: the period, the range's first and last day, how many of
// its rankings are kept, when its last ranking finished (local time), and that ranking's viewers
// and sum.
inline constexpr std::string_view kRangeColumns[] = {"period",    "first",   "last", "rankings",
                                                     "ranked_at", "viewers", "sum"};

class HistoryCommand final : public Command {
public:
    HistoryCommand() : Command("history", "the recorded ranges of the rankings, or one's board") {}
    // [PERIOD] [--range DATE] [--account NAME] [--top N | --all] [--format].
    void AddOptions(CLI::App& command) override;
    // Without --range: the ranges recorded of the period (of every period when none is named),
    // the newest first. With --range: the board (kBoardColumns) of the last ranking recorded of
    // the period's range that holds DATE (YYYY-MM-DD). The account is --account, else the one
    // logged in on the command line, else the settings file's. kDone; kUsage for --range
    // without a period or with no date; kRefused when nothing is recorded of that range;
    // kUnreachable when there is no history to read.
    int Run(CliContext& context) override;

private:
    std::string periodName_;
    std::string range_;
    const CLI::Option* rangeOption_ = nullptr;  // given, even as an empty text
    std::string account_;
    int top_ = 10;
    bool all_ = false;
    FormatOption format_;
};

}  // namespace roomdesk::cli
