/*
 * Runs one ranking update per period on a worker. ReadAndRank reads the first page for its pager
 * count, the day's plain page when the plan has one, then the numbered pages; it tallies their
 * gift rows, writes the tally to the work list and ranks it through Ranked. RankUpdateWorker then
 * shows and tells the outcome on the window's thread and stores it. In each period's state in
 * states_, fields touched only on the window's thread take no lock, while the page text and the
 * outcome, written by the worker and read by callers, each have a mutex. StartRankUpdate stops and
 * joins a running worker before it starts another.
 */
#include "ranking/rank_update.h"

#include <utility>
#include <vector>

#include "pager/numbered_pages.h"
#include "ranking/profit_page.h"
#include "ranking/top_ten.h"
#include "text/encoding.h"
#include "web/failure_message.h"
#include "web/logged_out.h"
#include "web/response_headers.h"
#include "web/web_request.h"

namespace roomdesk {

namespace {

bool StopRequested() { return ThisWorkerStopToken().stop_requested(); }

// Page `page`, which came but whose gift rows could not all be read: failed as a page that did not
// come, since a ranking without some of its rows may rank viewers wrongly.
PageFailure UnreadableRowsFailure(int page) {
    // Marked kNone with no status because the page came; only its message, converted from UTF-8,
    // tells why it failed.
    return {.page = page,
            .kind = WebFailure::kNone,
            .httpStatus = std::nullopt,
            .message = Utf8ToAnsi(kUnreadableRowsText)};
}

}  // namespace

RankUpdates::RankUpdates(Window& window, Text baseAddress, TodayFunction today, int pagesInFlight)
    : window_(window),
      baseAddress_(std::move(baseAddress)),
      today_(std::move(today)),
      pagesInFlight_(pagesInFlight) {}

RankUpdates::~RankUpdates() {
    // Every worker is asked to stop before any is waited for, so they wind down together rather
    // than one after another.
    for (const PeriodState& state : states_) state.workerSlot.RequestStop();
    for (const PeriodState& state : states_) StopAndJoin(window_, state.workerSlot);
}

RankUpdates::PeriodState& RankUpdates::State(const RankPeriod& period) {
    return states_[PeriodIndex(period)];
}

const RankUpdates::PeriodState& RankUpdates::State(const RankPeriod& period) const {
    return states_[PeriodIndex(period)];
}

bool RankUpdates::Busy(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    // The finish button's sequence runs on the window's thread with no worker, so finishing counts
    // as busy too.
    return state.finishing || state.workerSlot.Running();
}

WorkerHandle RankUpdates::Worker(const RankPeriod& period) const {
    return State(period).workerSlot;
}

Text RankUpdates::PageText(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    std::lock_guard lock(state.pageMutex);
    return state.pageText ? *state.pageText : Text();
}

std::optional<RankOutcome> RankUpdates::Outcome(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    std::lock_guard lock(state.outcomeMutex);
    return state.outcome;
}

void RankUpdates::StartRankUpdate(const RankPeriod& period, RankStart start) {
    PeriodState& state = State(period);
    // restarting catches a start that arrives while StopAndJoin below serves the window's events,
    // so that nested start cannot begin a second worker.
    if (state.finishing || state.restarting) return;
    if (state.workerSlot.Running()) {
        if (start == RankStart::kTimer) return;
        // A start that comes while the old worker ends is ignored: this one starts afresh.
        state.restarting = true;
        StopAndJoin(window_, state.workerSlot);
        state.restarting = false;
    }
    // Taken once and captured by value, so every request of this update asks for the same day,
    // even across midnight.
    const Text date = today_();
    {
        std::lock_guard lock(state.outcomeMutex);
        // Cleared under the lock so Outcome gives nothing until this update ends.
        state.outcome.reset();
    }
    state.listedDate = date;
    state.listedWhole = false;
    if (period.startSteps == StartSteps::kOnWindowThread) {
        window_.List(period.page.workList).DeleteAllRows();
        window_.Status(kRankStatusBar).SetText(Utf8ToAnsi(period.startStatus));
    }
    // The worker gets its own copies of period and date; the destructor's join keeps this object
    // alive for it.
    state.workerSlot =
        window_.StartThread([this, period, start, date] { RankUpdateWorker(period, start, date); });
}

bool RankUpdates::OnFinishButton(const RankPeriod& period) {
    if (Busy(period)) return false;
    PeriodState& state = State(period);
    // Set around the sequence so a start or a second click arriving meanwhile is turned away.
    state.finishing = true;
    const std::optional<std::vector<RankRow>> rows = FinishRankUpdate(window_, period);
    state.finishing = false;
    if (rows) {
        window_.RunOnWindowThread(
            [&] { Tell(period, RankStart::kFinishButton, state.listedWhole, *rows); });
    }
    return true;
}

void RankUpdates::RankUpdateWorker(const RankPeriod& period, RankStart start, const Text& date) {
    RankOutcome outcome = ReadAndRank(period, date);
    // A stop that came during the reading turns any end into kCancelled with no rows, so nothing
    // is shown or told.
    if (StopRequested()) {
        outcome.end = RankEnd::kCancelled;
        outcome.rows.clear();
    }
    PeriodState& state = State(period);
    // The shown list, the status text and the listeners change together on the window's thread,
    // so a listener sees the ranking the window shows.
    window_.RunOnWindowThread([&] {
        ShowRankOutcome(window_, period, outcome);
        // A day's plain page without a gift also counts as whole, since nothing of it is missing.
        // A finish with one failed page gives false here, so a later finish button also tells
        // complete as false.
        state.listedWhole = outcome.Complete() || outcome.end == RankEnd::kNoGift;
        if (outcome.end == RankEnd::kFinished) {
            Tell(period, start, outcome.Complete(), outcome.rows);
        }
    });
    std::lock_guard lock(state.outcomeMutex);
    state.outcome = std::move(outcome);
}

void RankUpdates::Tell(const RankPeriod& period, RankStart start, bool complete,
                       const std::vector<RankRow>& rows) {
    if (shown_) shown_({period, start, State(period).listedDate, complete, rows});
}

RankOutcome RankUpdates::ReadAndRank(const RankPeriod& period, const Text& date) {
    RankOutcome outcome;
    GiftTally tally(budget_);
    // One RetryBudget is shared by every read of this update, so the waits of all its pages draw
    // on retryWaits_ together.
    const auto retries = std::make_shared<RetryBudget>(retryWaits_);
    // Whether a page read for its count or its rows ends the update: when it brought the
    // logged-out answer or no page at all.
    const auto ended = [&outcome](const WebResponse& response) {
        // The stop is tested first, so a transfer aborted by a stop ends as kCancelled rather than
        // kFailed. The logged-out test precedes ExchangeFailed, so a response that is both ends as
        // kLoggedOut.
        if (StopRequested()) {
            outcome.end = RankEnd::kCancelled;
        } else if (LoggedOutAnswer(response)) {
            outcome.end = RankEnd::kLoggedOut;
        } else if (ExchangeFailed(response)) {
            outcome.end = RankEnd::kFailed;
            outcome.failure = PageFailureOf(0, response);
        } else {
            return false;
        }
        return true;
    };

    if (period.startSteps == StartSteps::kOnWorker) {
        window_.Status(kRankStatusBar).SetText(Utf8ToAnsi(period.startStatus));
        window_.List(period.page.workList).DeleteAllRows();
    }
    if (ended(ReadProfitPage(period, DatedRequest(period.firstRequest, date), retries))) {
        return outcome;
    }
    int count = PageCountOf(PageText(period));

    if (period.pagePlan == PagePlan::kPlainPage) {
        // The undated page is read in both branches: for its rows when the first page shows at
        // most one page, for the count that takes over otherwise.
        if (ended(ReadProfitPage(period, kPlainProfitPage, retries))) return outcome;
        if (count <= 1) {
            // pagesRead stays 0 because no numbered page is read on this path.
            outcome.pagesClaimed = count;
            const std::shared_ptr<const Text> page = CurrentPage(period);
            const std::optional<int> rows = ListGiftRows(page ? *page : Text(), 0, tally, outcome);
            if (!rows) {
                outcome.end = RankEnd::kFailed;
                outcome.failure = UnreadableRowsFailure(0);
                return outcome;
            }
            // Without a row the update ends here: no totals, and the ranking shown stays.
            if (*rows == 0) {
                outcome.end = RankEnd::kNoGift;
                return outcome;
            }
            // ListGiftRows has already set the failure to OverBudgetMessage; the work list is left
            // unwritten.
            if (tally.OverBudget()) {
                outcome.end = RankEnd::kFailed;
                return outcome;
            }
            WriteWorkList(period, tally);
            return Ranked(period, std::move(outcome));
        }
        count = PageCountOf(PageText(period));
    }

    const PagesRead pages = PagesToRead(count);
    outcome.pagesClaimed = pages.claimed;
    outcome.pagesRead = pages.read;
    outcome.capped = pages.claimed > pages.read;
    const bool loggedOut =
        ListNumberedPages(period, DatedRequest(period.pageRequest, date), outcome, tally, retries);
    // The checks run in this order: a stop outweighs the budget, the budget outweighs the
    // logged-out answer, and that outweighs a total failure.
    if (StopRequested()) {
        outcome.end = RankEnd::kCancelled;
    } else if (tally.OverBudget()) {
        outcome.end = RankEnd::kFailed;
    } else if (loggedOut) {
        // The rows listed before stay in the work list, as one row per gift would.
        WriteWorkList(period, tally);
        outcome.end = RankEnd::kLoggedOut;
    } else if (!outcome.failedPages.empty() &&
               outcome.failedPages.size() == static_cast<std::size_t>(outcome.pagesRead)) {
        outcome.end = RankEnd::kFailed;
        outcome.failure = outcome.failedPages.front();
    } else {
        WriteWorkList(period, tally);
        return Ranked(period, std::move(outcome));
    }
    return outcome;
}

RankOutcome RankUpdates::Ranked(const RankPeriod& period, RankOutcome outcome) {
    if (!RankWorkList(window_, period)) {
        outcome.end = RankEnd::kCancelled;
        return outcome;
    }
    outcome.end = RankEnd::kFinished;
    outcome.rows = RankRowsOf(window_.List(period.page.workList));
    return outcome;
}

bool RankUpdates::ListNumberedPages(const RankPeriod& period, const Text& pageRequest,
                                    RankOutcome& outcome, GiftTally& tally,
                                    const std::shared_ptr<RetryBudget>& retries) {
    // The callback runs once per page, in page order, and returns false to end the reading. The
    // result is true only on the logged-out answer.
    return ReadNumberedPages(
        baseAddress_ + pageRequest, outcome.pagesRead, pagesInFlight_, ThisWorkerStopToken(),
        retries, [&](int page, WebResponse& response) {
            // Kept before the failure test, so the page text ends as the last page read even when
            // that page failed.
            const std::shared_ptr<const Text> text = KeepProfitPage(period, response);
            // Swapping with an empty buffer releases its storage, which clearing would keep, while
            // other pages are still in flight.
            Bytes().swap(response.body);  // the page text is all that is needed of it
            if (ExchangeFailed(response)) {
                outcome.failedPages.push_back(PageFailureOf(page, response));
            } else if (!ListGiftRows(*text, page, tally, outcome)) {
                outcome.failedPages.push_back(UnreadableRowsFailure(page));
            } else if (tally.OverBudget()) {
                return false;  // the budget is reached: no more pages
            }
            // Told for every page, listed or failed, but not for the one that reached the budget.
            if (progress_) progress_(page, outcome.pagesRead);
            return true;
        });
}

WebResponse RankUpdates::ReadProfitPage(const RankPeriod& period, std::string_view pathAndQuery,
                                        const std::shared_ptr<RetryBudget>& retries) {
    WebResponse response =
        ReadPage(baseAddress_ + Text(pathAndQuery), ThisWorkerStopToken(), retries);
    KeepProfitPage(period, response);
    return response;
}

std::shared_ptr<const Text> RankUpdates::KeepProfitPage(const RankPeriod& period,
                                                        const WebResponse& response) {
    // Converted outside the lock, which is held only for the pointer swap. The pointer is shared,
    // so the listing and PageText use one copy.
    auto page = std::make_shared<const Text>(ConvertProfitBody(
        period.bodyConversion, response.body, ResponseCharset(response.rawHeaders)));
    PeriodState& state = State(period);
    std::lock_guard lock(state.pageMutex);
    state.pageText = page;
    return page;
}

std::shared_ptr<const Text> RankUpdates::CurrentPage(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    std::lock_guard lock(state.pageMutex);
    return state.pageText;
}

std::optional<int> RankUpdates::ListGiftRows(const Text& pageText, int page, GiftTally& tally,
                                             RankOutcome& outcome) {
    const std::optional<int> count =
        ForEachGiftRow(pageText, [&tally](const Text& nickname) { return tally.Add(nickname); });
    // Only the first failure is kept; an earlier one is not overwritten.
    if (tally.OverBudget() && !outcome.failure) {
        outcome.failure = PageFailure{.page = page,
                                      .kind = WebFailure::kNone,
                                      .httpStatus = std::nullopt,
                                      .message = OverBudgetMessage(budget_)};
    }
    return count;
}

void RankUpdates::WriteWorkList(const RankPeriod& period, GiftTally& tally) {
    // Without a viewer, the work list stays as the start left it.
    if (tally.Viewers() == 0) return;
    window_.List(period.page.workList).SetCells(tally.TakeCells(), 3);
}

}  // namespace roomdesk
