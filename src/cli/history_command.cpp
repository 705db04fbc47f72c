/*
 * Carries out the history command from the local history store alone. Run checks the options and
 * settles the account through AccountOf, then either lists the recorded ranges or rebuilds one
 * range's last board. Each read of the HistoryStore is followed by the readable lambda, which
 * drains the store's notices and hands them to NoteHistory. A kCannotOpen notice turns into
 * kUnreachable before anything reaches standard output, and output goes through WriteRecords or
 * WriteBoard in the chosen format.
 */
#include "cli/history_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ctime>
#include <filesystem>

#include "cli/board_records.h"
#include "cli/cookie_jar.h"
#include "cli/rank_command.h"
#include "history/history_board.h"
#include "period/period_days.h"
#include "settings/atomic_file.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "text/encoding.h"

namespace roomdesk::cli {

namespace {

// The account whose history is read, in UTF-8: `option` when given, else the jar's, else the
// nickname the window last logged in with.
std::string AccountOf(const CliContext& context, const std::string& option) {
    // A given --account wins even over a logged-in jar. A missing or unreadable jar, or one that
    // names no account, falls back to the settings file.
    if (!option.empty()) return option;
    Bytes jar;
    if (ReadWholeFile(context.files.cookieJar, jar) == FileReadResult::kRead) {
        if (const Text account = JarAccount(jar); !account.empty()) return AnsiToUtf8(account);
    }
    return AnsiToUtf8(ReadSetting(context.files.settings, kSettingsSection, kAccountKey, ""));
}

std::string LocalTimeText(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char text[32];
    // The length strftime returns (19 for this format) sizes the string.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

void WriteRanges(std::ostream& out, RecordFormat format, const std::vector<RecordedRange>& ranges) {
    std::vector<Record> records;
    for (const RecordedRange& range : ranges) {
        Record record;
        record["period"] = range.period;
        record["first"] = range.rangeFirst;
        record["last"] = range.rangeLast;
        record["rankings"] = range.rankings;
        record["ranked_at"] = LocalTimeText(range.lastFinishedAt);
        record["viewers"] = range.viewers;
        record["sum"] = range.sum;
        records.push_back(std::move(record));
    }
    WriteRecords(out, format, kRangeColumns, records);
}

}  // namespace

void HistoryCommand::AddOptions(CLI::App& command) {
    AddPeriodArgument(command, periodName_);
    // AddPeriodArgument makes the period required, but history lists every period without one.
    command.get_option("period")->required(false);
    rangeOption_ = command.add_option(
        "--range", range_, "the board of the period's range holding this date (YYYY-MM-DD)");
    command.add_option("--account", account_,
                       "the account whose history is read (default: the one logged in)");
    AddTopOptions(command, top_, all_);
    format_.AddTo(command);
}

int HistoryCommand::Run(CliContext& context) {
    Console& console = context.console;
    const RankPeriod* period = periodName_.empty() ? nullptr : PeriodNamed(periodName_);
    std::optional<DateRange> days;
    // The option's count, not range_, tells whether --range was given, so an empty date still
    // reaches PeriodDays and is refused with kUsage.
    if (rangeOption_->count() > 0) {
        if (!period) {
            console.Err() << "roomdesk-cli: --range needs a period" << std::endl;
            return kUsage;
        }
        days = PeriodDays(*period, range_);
        if (!days) {
            console.Err() << "roomdesk-cli: --range takes a calendar date written YYYY-MM-DD"
                          << std::endl;
            return kUsage;
        }
    }
    std::error_code error;
    // An error while checking counts as absent, so the command stops here as well.
    if (!std::filesystem::exists(context.files.history, error)) {
        console.Err() << "roomdesk-cli: nothing is recorded yet: no history at "
                      << PathText(context.files.history) << std::endl;
        return kUnreachable;
    }
    HistoryStore store(context.files.history);
    const std::string account = AccountOf(context, account_);
    // A history that cannot be read is no empty one: nothing is written but what is wrong.
    const auto readable = [&context, &store] {
        // TakeNotices empties the store's notices, so each call judges only the reads made since
        // the one before.
        std::vector<HistoryNotice> notices = store.TakeNotices();
        const bool unreadable = std::any_of(notices.begin(), notices.end(), [](const auto& n) {
            return n.kind == HistoryNotice::Kind::kCannotOpen;
        });
        NoteHistory(context, std::move(notices));
        return !unreadable;
    };
    if (!days) {
        const std::vector<RecordedRange> ranges =
            store.Ranges(account, period ? std::string(period->name) : std::string());
        if (!readable()) return kUnreachable;
        WriteRanges(console.Out(), format_.Format(), ranges);
        return kDone;
    }
    const std::optional<RankingRecord> last =
        store.LastRanking(account, std::string(period->name), days->first);
    if (!readable()) return kUnreachable;
    if (!last) {
        console.Err() << "roomdesk-cli: nothing is recorded of the " << period->name << " "
                      << days->first << " to " << days->last << std::endl;
        return kRefused;
    }
    // --all takes every viewer of the last ranking's top list; otherwise --top is used, which
    // AddTopOptions keeps at 1 or more.
    const std::size_t limit = all_ ? last->top.size() : static_cast<std::size_t>(top_);
    const std::vector<BoardRow> rows = BoardFromHistory(&store, *last, limit);
    // BoardFromHistory reads the store again, so its notices are checked before the board is
    // written.
    if (!readable()) return kUnreachable;
    WriteBoard(console.Out(), format_.Format(), rows);
    return kDone;
}

}  // namespace roomdesk::cli
