#include "cli/rank_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/progress_bar.h"
#include "ranking/rank_update.h"
#include "text/encoding.h"

namespace roomdesk::cli {

namespace {

// A total as a JSON number: a whole number when the text is one, else as ToNumber reads it.
Record TotalOf(const Text& total) {
    long long whole = 0;
    const auto [end, error] = std::from_chars(total.data(), total.data() + total.size(), whole);
    if (error == std::errc() && end == total.data() + total.size()) return whole;
    return ToNumber(total);
}

// The record of each of the first `limit` viewers of `rows` handed to `onRecord`, one at a time,
// so that no more than one is held.
void ForEachRankRecord(const std::vector<RankRow>& rows, std::size_t limit,
                       const std::function<void(const Record&)>& onRecord) {
    const std::vector<int> places = PlacesOf(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RankRow& row = rows[i];
        if (places[i] == 0) continue;
        if (static_cast<std::size_t>(places[i]) > limit) break;
        Record record;
        record["rank"] = places[i];
        record["label"] = AnsiToUtf8(row.label);
        record["nickname"] = AnsiToUtf8(row.nickname);
        record["total"] = TotalOf(row.total);
        onRecord(record);
    }
}

// Writes the records of the first `limit` viewers of `rows` as they are made. A table's columns
// are measured in a first pass over the rows, which keeps no record.
void WriteRankRecords(std::ostream& out, RecordFormat format, const std::vector<RankRow>& rows,
                      std::size_t limit) {
    std::optional<TableWidths> widths;
    if (format == RecordFormat::kTable) {
        widths.emplace(kRankColumns);
        ForEachRankRecord(rows, limit, [&widths](const Record& record) { widths->Add(record); });
    }
    RecordWriter writer =
        widths ? RecordWriter(out, *widths) : RecordWriter(out, format, kRankColumns);
    ForEachRankRecord(rows, limit, [&writer](const Record& record) { writer.Add(record); });
    writer.Finish();
}

// The periods' names, "day, week, month or quarter".
std::string PeriodNameList() {
    std::string list;
    for (std::size_t i = 0; i < kPeriodCount; ++i) {
        if (i > 0) list += i + 1 == kPeriodCount ? " or " : ", ";
        list += kRankPeriods[i].name;
    }
    return list;
}

// A whole number from 1 up, small enough for an int.
bool IsWholeNumberFromOne(const std::string& value) {
    return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos &&
           value.find_first_not_of('0') != std::string::npos && value.size() < 10;
}

}  // namespace

void RankCommand::AddOptions(CLI::App& command) {
    AddPeriodArgument(command, periodName_);
    AddTopOptions(command, top_, all_);
    command.add_flag("--partial", partial_,
                     "print the ranking of the pages that came when some did not");
    format_.AddTo(command);
}

int RankCommand::Run(CliContext& context) {
    // The option takes no other name.
    const RankPeriod& period = *PeriodNamed(periodName_);
    return RankOnSite(context, period, partial_, [this, &context](const RankOutcome& outcome) {
        WriteRankRecords(context.console.Out(), format_.Format(), outcome.rows,
                         all_ ? outcome.rows.size() : static_cast<std::size_t>(top_));
    });
}

int RankOnSite(CliContext& context, const RankPeriod& period, bool partial,
               const std::function<void(const RankOutcome&)>& write) {
    Console& console = context.console;
    if (const auto end = ResumeOrEnd(context)) return *end;
    const std::unique_ptr<HeadlessWindow> window = SiteWindow(console);
    std::optional<RankOutcome> outcome;
    {
        std::unique_ptr<ProgressBar> progress;
        RankUpdates updates(*window, context.baseAddress, context.today, context.pagesInFlight);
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
    // A ranking without some of its pages is an error of the site's: it is written only when
    // asked for, as it may rank viewers wrongly.
    const bool pagesFailed = !outcome->failedPages.empty();
    if (!pagesFailed || partial) write(*outcome);
    // Whatever else the update ended with (pages that failed, a count cut) is said. A day whose
    // page held no gift has nothing to say.
    if (outcome->end == RankEnd::kFinished && !outcome->Complete()) {
        SayOnError(console, RankEndText(period, *outcome));
    }
    if (pagesFailed) return kUnreachable;
    return kDone;
}

void AddPeriodArgument(CLI::App& command, std::string& name) {
    command.add_option("period", name, PeriodNameList())
        ->required()
        ->check(CLI::IsMember(PerPeriod<std::string>(
            [](const RankPeriod& period) { return std::string(period.name); })));
}

void AddTopOptions(CLI::App& command, int& top, bool& all) {
    const CLI::Validator wholeFromOne(
        [](const std::string& value) -> std::string {
            return IsWholeNumberFromOne(value) ? "" : "--top takes a whole number from 1 up";
        },
        "N");
    CLI::Option* topOption = command.add_option("--top", top, "the first N viewers (default 10)")
                                 ->check(wholeFromOne)
                                 ->capture_default_str();
    command.add_flag("--all", all, "every viewer")->excludes(topOption);
}

}  // namespace roomdesk::cli
