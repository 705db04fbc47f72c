// roomdesk-cli rank: one period's ranking, read, totalled and sorted as the window does it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "ranking/rank_outcome.h"
#include "ranking/rank_period.h"

namespace roomdesk::cli {

// The columns of a ranking: the place from 1, the window's label ("第一名" to "第十名" for the
// first ten, else empty), the nickname and the total, a number.
inline constexpr std::string_view kRankColumns[] = {"rank", "label", "nickname", "total"};

class RankCommand final : public Command {
public:
    RankCommand() : Command("rank", "a period's ranking of gift totals") {}
    // The period by its name (RankPeriod::name); --top N or --all, --partial, --format.
    void AddOptions(CLI::App& command) override;
    // Runs the period's update with the saved session, exactly as the window's "更新排名" does
    // (page plan, totals, sort and tie order), and writes its viewers in ranking order: the
    // first --top of them, or all with --all. A row without a total (the empty row that leads
    // the work list of the week, month and quarter) holds no viewer and is left out. On a
    // terminal, standard error shows which page is being read. kDone; kUnreachable when the
    // update failed, or when some pages failed (then the ranking, lacking their gifts, is
    // written only with --partial).
    int Run(CliContext& context) override;

private:
    std::string periodName_;
    int top_ = 10;
    bool all_ = false;
    bool partial_ = false;
    FormatOption format_;
};

// Runs the period's update on the site with the saved session, as RankCommand::Run describes,
// and hands its outcome to `write` when there is a ranking to write (with `partial`, also one
// that lacks pages that failed). Gives the exit code.
int RankOnSite(CliContext& context, const RankPeriod& period, bool partial,
               const std::function<void(const RankOutcome&)>& write);

// The period argument of a command that ranks, by the period's name.
void AddPeriodArgument(CLI::App& command, std::string& name);
// --top N (at least 1) and --all, which exclude each other.
void AddTopOptions(CLI::App& command, int& top, bool& all);

}  // namespace roomdesk::cli
