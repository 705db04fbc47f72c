/*
 * Turns a RankOutcome into what the window shows, and reads a ranked work list back as RankRow
 * values. ShowRankOutcome joins the two outputs: ShownRows fills the shown list first, then
 * RankEndText fills the status bar.
 */
#include "ranking/rank_outcome.h"

#include <algorithm>

#include "pager/pager.h"
#include "text/encoding.h"
#include "web/failure_message.h"
#include "web/logged_out.h"

namespace roomdesk {

PageFailure PageFailureOf(int page, const WebResponse& response) {
    return {.page = page,
            .kind = response.failureKind,
            .httpStatus = response.httpStatus,
            .message = FailureMessage(response)};
}

std::vector<RankRow> RankRowsOf(const ListView& workList) {
    // One RankRow per work-list row, read cell by cell from the label, nickname and amount
    // columns.
    std::vector<RankRow> rows(static_cast<std::size_t>(workList.RowCount()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        rows[i] = {workList.Cell(row, kRankLabelColumn), workList.Cell(row, kRankNicknameColumn),
                   workList.Cell(row, kRankAmountColumn)};
    }
    return rows;
}

std::vector<int> PlacesOf(const std::vector<RankRow>& rows) {
    std::vector<int> places;
    places.reserve(rows.size());
    int viewers = 0;
    // An empty total gives 0 and leaves the count alone: totals "", "", "300", "200" give 0, 0, 1,
    // 2.
    for (const RankRow& row : rows) places.push_back(row.total.empty() ? 0 : ++viewers);
    return places;
}

std::vector<ListView::Row> ShownRows(const std::vector<RankRow>& rows) {
    // Every row starts empty and only the first min(10, size) are overwritten, so four ranked rows
    // leave rows 4 to 9 blank.
    std::vector<ListView::Row> shown(kShownRows, ListView::Row{"", "", ""});
    for (std::size_t i = 0; i < std::min(kShownRows, rows.size()); ++i) {
        shown[i] = {rows[i].label, rows[i].nickname, rows[i].total};
    }
    return shown;
}

Text RankEndText(const RankPeriod& period, const RankOutcome& outcome) {
    switch (outcome.end) {
        case RankEnd::kFinished: {
            PagesRead pages;
            // When capped, the pager's claim is reported; otherwise the pages read stand for it.
            pages.claimed = outcome.capped ? outcome.pagesClaimed : outcome.pagesRead;
            pages.read = outcome.pagesRead;
            pages.failed = static_cast<int>(outcome.failedPages.size());
            if (!outcome.failedPages.empty()) pages.firstFailure = outcome.failedPages[0].message;
            return PagesReadText(period.endStatus, kIncompleteLead, pages);
        }
        case RankEnd::kFailed:
            // Only the lead is converted; the failure's message is appended as it stands.
            return Utf8ToAnsi(kUpdateFailedText) +
                   (outcome.failure ? outcome.failure->message : Text());
        case RankEnd::kLoggedOut:
            return Utf8ToAnsi(Text(kUpdateFailedText) + Text(kLoginExpiredText));
        case RankEnd::kNoGift:
        case RankEnd::kCancelled:
            break;
    }
    return {};
}

void ShowRankOutcome(Window& window, const RankPeriod& period, const RankOutcome& outcome) {
    if (outcome.end == RankEnd::kFinished) {
        window.List(period.page.shownList).SetRows(ShownRows(outcome.rows));
    }
    const Text endText = RankEndText(period, outcome);
    // An empty end text leaves the status bar alone, so kNoGift keeps the start text.
    if (!endText.empty()) window.Status(kRankStatusBar).SetText(endText);
}

}  // namespace roomdesk
