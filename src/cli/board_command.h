// roomdesk-cli board: a period ranked as rank ranks it, written with what the history adds: the
// movement since the ranking before, last range's places and the administrator marks.
#pragma once

#include <string>

#include "cli/command.h"

namespace roomdesk::cli {

class BoardCommand final : public Command {
public:
    BoardCommand() : Command("board", "a period's ranking with movement, last range and marks") {}
    // The period by its name; --top N or --all, --partial, --format, as rank takes them.
    void AddOptions(CLI::App& command) override;
    // Ranks the period as RankCommand does, with the same exit codes, and writes its board
    // (kBoardColumns): the ranking is recorded in the history first, and compared with what the
    // history kept before it. Without a history the board holds the ranking alone.
    int Run(CliContext& context) override;

private:
    std::string periodName_;
    int top_ = 10;
    bool all_ = false;
    bool partial_ = false;
    FormatOption format_;
};

}  // namespace roomdesk::cli
