#include "cli/rank_command.h"

#include <charconv>
#include <memory>
#include <ostream>
#include <vector>

#include "cli/progress_bar.h"
#include "ranking/rank_update.h"
#include "text/encoding.h"

namespace roomdesk::cli {

namespace {

constexpr std::string_view kPeriodNames[] = {"day", "week", "month", "quarter"};
static_assert(std::size(kPeriodNames) == std::size(kRankPeriods));

// A total as a JSON number: a whole number when the text is one, else as ToNumber reads it.
Record TotalOf(const Text& total) {
    long long whole = 0;
    const auto [end, error] = std::from_chars(total.data(), total.data() + total.size(), whole);
    if (error == std::errc() && end == total.data() + total.size()) return whole;
    return ToNumber(total);
}

std::vector<Record> RankRecords(const std::vector<RankRow>& rows, std::optional<int> limit) {
    std::vector<Record> records;
    const std::vector<int> places = PlacesOf(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RankRow& row = rows[i];
        if (places[i] == 0) continue;
        if (limit && places[i] > *limit) break;
        Record record;
        record["rank"] = places[i];
        record["label"] = AnsiToUtf8(row.label);
        record["nickname"] = AnsiToUtf8(row.nickname);
        record["total"] = TotalOf(row.total);
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

const RankPeriod* PeriodNamed(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kPeriodNames); ++i) {
        if (kPeriodNames[i] == name) return &kRankPeriods[i];
    }
    return nullptr;
}

int RunRank(CliContext& context, const RankPeriod& period, std::optional<int> limit,
            RecordFormat format, bool partial) {
    Console& console = context.console;
    if (!ResumeSession(context)) return kLoggedOut;
    const std::unique_ptr<HeadlessWindow> window = SiteWindow(console);
    std::optional<RankOutcome> outcome;
    {
        std::unique_ptr<ProgressBar> progress;
        RankUpdates updates(*window, context.baseAddress, TodayLocalDate, context.pagesInFlight);
        if (console.ErrIsTerminal()) {
            progress = std::make_unique<ProgressBar>(console.Err());
            updates.SetPageProgress(
                [bar = progress.get()](int page, int count) { bar->Show(page, count); });
        }
        updates.SetRankingShown(
            [&room = context.room](const ShownRanking& shown) { room.Publish(shown); });
        updates.StartRankUpdate(period, RankStart::kCommandLine);
        updates.Worker(period).Join();
        outcome = updates.Outcome(period);
    }
    KeepSession(context);

    switch (outcome ? outcome->end : RankEnd::kCancelled) {
        case RankEnd::kLoggedOut:
            SayLoggedOut(console);
            return kLoggedOut;
        case RankEnd::kFailed:
            SayOnError(console, RankEndText(period, *outcome));
            return kUnreachable;
        case RankEnd::kCancelled:
            // Nothing here stops the update; should it end so all the same, no ranking is made up.
            console.Err() << "roomdesk-cli: the update stopped before it ended" << std::endl;
            return kUnreachable;
        case RankEnd::kNoGift:
        case RankEnd::kFinished:
            break;
    }
    // A ranking without some of its pages is an error of the site's: it is printed only when
    // asked for, as it may rank viewers wrongly.
    const bool pagesFailed = !outcome->failedPages.empty();
    if (!pagesFailed || partial) {
        WriteRecords(console.Out(), format, kRankColumns, RankRecords(outcome->rows, limit));
    }
    // Whatever else the update ended with (pages that failed, a count cut) is said. A day whose
    // page held no gift has nothing to say.
    if (outcome->end == RankEnd::kFinished && !outcome->Complete()) {
        SayOnError(console, RankEndText(period, *outcome));
    }
    if (pagesFailed) return kUnreachable;
    return kDone;
}

}  // namespace roomdesk::cli
