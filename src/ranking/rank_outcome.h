// How a ranking update ended, as a value. The worker makes it; the window's status text and shown
// list are drawn from it by ShowRankOutcome, and the command line prints its rows and chooses its
// exit code from it, so neither reads the other's texts back.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ranking/rank_period.h"
#include "toolkit/window.h"
#include "web/web_request.h"

namespace roomdesk {

// What the status bar says when an update could not read the site (the exchange's failure
// message follows), UTF-8.
inline constexpr std::string_view kUpdateFailedText = "更新失败：";
// An update that listed some of its pages but not all ends with "更新完毕，但有N页读取失败：" and
// the failure message of the first page that failed; one whose pager claimed more than
// kMaxPageCount pages says so (PagesReadText).
inline constexpr std::string_view kIncompleteLead = "更新完毕";

// The rows of a shown ranking: the ten best.
inline constexpr std::size_t kShownRows = 10;

// One row of a ranked work list, in the system code page: the label ("第一名" to "第十名" for the
// first ten rows, else empty), the nickname and the total. The empty rows that lead the merged
// work list of the week, month and quarter rank too, with an empty nickname and total.
struct RankRow {
    Text label;
    Text nickname;
    Text total;

    bool operator==(const RankRow&) const = default;
};

// A page that brought no page of the site.
struct PageFailure {
    int page = 0;  // the numbered page; 0 for a page read for its count or the day's plain page
    WebFailure kind = WebFailure::kNone;  // kNone when the site answered with an error status
    std::optional<int> httpStatus;        // the status of the answer, when one came
    Text message;                         // what the owner is told (FailureMessage)

    bool operator==(const PageFailure&) const = default;
};

enum class RankEnd {
    kFinished,   // the gifts listed were totalled and ranked, and the ranking replaced the shown
                 // one: maybe without some pages (failedPages) or cut at the cap (capped)
    kNoGift,     // the day's plain page, read for its rows, held none: nothing was totalled, and
                 // the ranking shown and the start text stand
    kFailed,     // nothing could be listed: `failure` says why
    kLoggedOut,  // the site's logged-out answer ended the update; the ranking shown stands
    kCancelled,  // the update was asked to stop (a restart, the close) and wrote nothing more
};

struct RankOutcome {
    RankEnd end = RankEnd::kCancelled;
    // kFinished: the work list as ranked, every row of it, in ranking order. Empty otherwise.
    std::vector<RankRow> rows;
    int pagesClaimed = 0;  // the count the pager claimed
    int pagesRead = 0;     // the numbered pages asked for: the count, cut to kMaxPageCount
    bool capped = false;   // the pager claimed more than kMaxPageCount pages
    // The numbered pages that brought no page, in page order.
    std::vector<PageFailure> failedPages;
    // kFailed: a page read for the count or the day's plain page that failed (its page 0), or,
    // when every numbered page failed, the first of them.
    std::optional<PageFailure> failure;

    // A ranking of every page the pager claimed.
    bool Complete() const { return end == RankEnd::kFinished && failedPages.empty() && !capped; }
};

// The failure of an exchange that failed (ExchangeFailed), as the page `page`'s.
PageFailure PageFailureOf(int page, const WebResponse& response);

// The rows of a work list (its first three columns) as ranked rows.
std::vector<RankRow> RankRowsOf(const ListView& workList);

// The place of each ranked row: counted from 1, in ranking order, among the rows that hold a
// viewer, that is a total; 0 for a row without one (the empty rows that lead the merged work list
// of the week, month and quarter). The window's labels count rows instead, those empty rows
// included, and stay as the window shows them.
std::vector<int> PlacesOf(const std::vector<RankRow>& rows);

// What a shown list holds for ranked rows: exactly kShownRows rows, the first ones of `rows`, rows
// beyond its end empty.
std::vector<ListView::Row> ShownRows(const std::vector<RankRow>& rows);

// The text the update ends with in the status bar, in the system code page: the period's
// endStatus for a complete ranking, the counts of failed pages and of the cap otherwise
// (PagesReadText); kUpdateFailedText and the failure (kLoginExpiredText for the logged-out
// answer) when it failed. Empty when the update writes no end text (kNoGift, kCancelled).
Text RankEndText(const RankPeriod& period, const RankOutcome& outcome);

// Shows how the update ended. A finished update: the shown list becomes ShownRows(rows) in one
// call, so a reader never sees it half
// rebuilt; then the end text goes to the status bar. A failed update: the end text only. kNoGift
// and kCancelled write nothing.
void ShowRankOutcome(Window& window, const RankPeriod& period, const RankOutcome& outcome);

}  // namespace roomdesk
