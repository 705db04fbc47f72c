/*
 * Runs the board command. RankOnSite ranks the period and then calls back. The callback writes the
 * ranking the room holds, with the movement, last places and marks taken from a store opened on
 * the history file.
 */
#include "cli/board_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/board_records.h"
#include "cli/rank_command.h"
#include "history/history_board.h"
#include "history/history_recorder.h"

namespace roomdesk::cli {

void BoardCommand::AddOptions(CLI::App& command) {
    AddPeriodArgument(command, periodName_);
    AddTopOptions(command, top_, all_);
    command.add_flag("--partial", partial_,
                     "print the board of the pages that came when some did not");
    format_.AddTo(command);
}

int BoardCommand::Run(CliContext& context) {
    // The option takes no other name.
    const RankPeriod& period = *PeriodNamed(periodName_);
    return RankOnSite(context, period, partial_, [this, &context, &period](const RankOutcome&) {
        // The ranking written is the one the room was told of (a day without gifts tells none).
        const std::optional<FinishedRanking> finished = context.room.Ranking(period);
        if (!finished) {
            WriteBoard(context.console.Out(), format_.Format(), {});
            return;
        }
        std::unique_ptr<HistoryStore> store;
        if (context.history) {
            // Flushing first lets the newly opened store see the ranking the recorder has just
            // taken in. Without a history the store stays null, and BoardFromHistory receives
            // nullptr.
            context.history->Flush();
            store = std::make_unique<HistoryStore>(context.files.history);
        }
        const RankingRecord ranking = RecordOf(*finished);
        // --all takes every row of the ranking's top; otherwise the --top count is used as given.
        const std::size_t limit = all_ ? ranking.top.size() : static_cast<std::size_t>(top_);
        WriteBoard(context.console.Out(), format_.Format(),
                   BoardFromHistory(store.get(), ranking, limit));
        if (store) NoteHistory(context, store->TakeNotices());
    });
}

}  // namespace roomdesk::cli
