#include "cli/rank_command.h"

#include <charconv>
#include <memory>
#include <vector>

#include "cli/progress_bar.h"
#include "form/main_window_layout.h"
#include "ranking/rank_update.h"
#include "text/encoding.h"
#include "web/logged_out.h"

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

std::vector<Record> RankRecords(const std::vector<ListView::Row>& rows, std::optional<int> limit) {
    std::vector<Record> records;
    for (const ListView::Row& row : rows) {
        if (limit && static_cast<int>(records.size()) >= *limit) break;
        if (row[kRankAmountColumn].empty()) continue;
        Record record;
        record["rank"] = records.size() + 1;
        record["label"] = AnsiToUtf8(row[kRankLabelColumn]);
        record["nickname"] = AnsiToUtf8(row[kRankNicknameColumn]);
        record["total"] = TotalOf(row[kRankAmountColumn]);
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
    {
        std::unique_ptr<ProgressBar> progress;
        RankUpdates updates(*window, context.baseAddress, TodayLocalDate, context.pagesInFlight);
        if (console.ErrIsTerminal()) {
            progress = std::make_unique<ProgressBar>(console.Err());
            updates.SetPageProgress(
                [bar = progress.get()](int page, int count) { bar->Show(page, count); });
        }
        updates.StartRankUpdate(period);
        updates.Worker(period).Join();
    }
    KeepSession(context);

    const Text status = window->Status(kRankStatusBar).GetText();
    if (status == Utf8ToAnsi(Text(kUpdateFailedText) + Text(kLoginExpiredText))) {
        SayLoggedOut(console);
        return kLoggedOut;
    }
    if (status.starts_with(Utf8ToAnsi(kUpdateFailedText))) {
        SayOnError(console, status);
        return kUnreachable;
    }
    // A ranking without some of its pages is an error of the site's: it is printed only when
    // asked for, as it may rank viewers wrongly.
    const bool pagesFailed = PagesFailed(status);
    if (!pagesFailed || partial) {
        WriteRecords(console.Out(), format, kRankColumns,
                     RankRecords(window->List(period.page.workList).Rows(), limit));
    }
    // Whatever else the update ended with (pages that failed, a count cut) is said. The day's
    // start text stands when its page held no gift: there is nothing to say then.
    if (status != Utf8ToAnsi(period.endStatus) && status != Utf8ToAnsi(period.startStatus)) {
        SayOnError(console, status);
    }
    if (pagesFailed) return kUnreachable;
    return kDone;
}

}  // namespace roomdesk::cli
