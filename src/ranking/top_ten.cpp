#include "ranking/top_ten.h"

#include "ranking/gift_totals.h"
#include "ranking/list_sort.h"
#include "ranking/rank_outcome.h"
#include "text/encoding.h"

namespace roomdesk {

namespace {

bool StopRequested() { return ThisWorkerStopToken().stop_requested(); }

// Sorts the work list by its amounts as numbers, largest first, and labels its first ten rows.
void SortAndLabel(ListView& workList) {
    // The status text is of no use here: a list that cannot be sorted is labelled as it stands.
    SortListView(workList, kRankAmountColumn, false, false, kSortAsNumberToo);
    for (std::size_t i = 0; i < kShownRows; ++i)
        workList.SetCell(static_cast<int>(i), kRankLabelColumn, Utf8ToAnsi(kRankLabels[i]));
}

}  // namespace

bool RankWorkList(Window& window, const RankPeriod& period) {
    window.Wait(kFinishPauseMs);
    if (StopRequested()) return false;
    TotalGiftsPerViewer(window.List(period.page.workList), period.mergeSeed);
    window.Wait(kFinishPauseMs);
    if (StopRequested()) return false;
    SortAndLabel(window.List(period.page.workList));
    // A cancelled update leaves the ranking shown as it was.
    return !StopRequested();
}

std::optional<std::vector<RankRow>> FinishRankUpdate(Window& window, const RankPeriod& period) {
    if (!RankWorkList(window, period)) return std::nullopt;
    RankOutcome outcome;
    outcome.end = RankEnd::kFinished;
    outcome.rows = RankRowsOf(window.List(period.page.workList));
    ShowRankOutcome(window, period, outcome);
    return std::move(outcome.rows);
}

void ShowTopTen(Window& window, const RankPeriod& period, const Text& endText) {
    SortAndLabel(window.List(period.page.workList));
    // A cancelled update leaves the ranking shown as it was.
    if (StopRequested()) return;
    window.List(period.page.shownList)
        .SetRows(ShownRows(RankRowsOf(window.List(period.page.workList))));
    window.Status(kRankStatusBar).SetText(endText);
}

void OnStatusBarSwitch(Window& window) {
    window.Status(kRankStatusBar).SetVisible(window.Check(kStatusBarSwitch).IsChecked());
}

}  // namespace roomdesk
