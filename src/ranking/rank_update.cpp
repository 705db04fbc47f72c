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

}  // namespace

RankUpdates::RankUpdates(Window& window, Text baseAddress, TodayFunction today, int pagesInFlight)
    : window_(window),
      baseAddress_(std::move(baseAddress)),
      today_(std::move(today)),
      pagesInFlight_(pagesInFlight) {}

RankUpdates::~RankUpdates() {
    for (const PeriodState& state : states_) state.workerSlot.RequestStop();
    for (const PeriodState& state : states_) StopAndJoin(window_, state.workerSlot);
}

RankUpdates::PeriodState& RankUpdates::State(const RankPeriod& period) {
    return states_[static_cast<std::size_t>(period.seltype - 1)];
}

const RankUpdates::PeriodState& RankUpdates::State(const RankPeriod& period) const {
    return states_[static_cast<std::size_t>(period.seltype - 1)];
}

bool RankUpdates::Busy(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    return state.finishing || state.workerSlot.Running();
}

WorkerHandle RankUpdates::Worker(const RankPeriod& period) const {
    return State(period).workerSlot;
}

Text RankUpdates::PageText(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    std::lock_guard lock(state.pageMutex);
    return state.pageText;
}

std::optional<RankOutcome> RankUpdates::Outcome(const RankPeriod& period) const {
    const PeriodState& state = State(period);
    std::lock_guard lock(state.outcomeMutex);
    return state.outcome;
}

void RankUpdates::StartRankUpdate(const RankPeriod& period, RankStart start) {
    PeriodState& state = State(period);
    if (state.finishing || state.restarting) return;
    if (state.workerSlot.Running()) {
        if (start == RankStart::kTimer) return;
        // A start that comes while the old worker ends is ignored: this one starts afresh.
        state.restarting = true;
        StopAndJoin(window_, state.workerSlot);
        state.restarting = false;
    }
    const Text date = today_();
    {
        std::lock_guard lock(state.outcomeMutex);
        state.outcome.reset();
    }
    state.listedDate = date;
    state.listedWhole = false;
    if (period.startSteps == StartSteps::kOnWindowThread) {
        window_.List(period.page.workList).DeleteAllRows();
        window_.Status(kRankStatusBar).SetText(Utf8ToAnsi(period.startStatus));
    }
    state.workerSlot =
        window_.StartThread([this, period, start, date] { RankUpdateWorker(period, start, date); });
}

bool RankUpdates::OnFinishButton(const RankPeriod& period) {
    if (Busy(period)) return false;
    PeriodState& state = State(period);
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
    if (StopRequested()) {
        outcome.end = RankEnd::kCancelled;
        outcome.rows.clear();
    }
    PeriodState& state = State(period);
    // The shown list, the status text and the listeners change together on the window's thread,
    // so a listener sees the ranking the window shows.
    window_.RunOnWindowThread([&] {
        ShowRankOutcome(window_, period, outcome);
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
    // Whether a page read for its count or its rows ends the update: when it brought the
    // logged-out answer or no page at all.
    const auto ended = [&outcome](const WebResponse& response) {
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
    if (ended(ReadProfitPage(period, DatedRequest(period.firstRequest, date)))) return outcome;
    int count = PageCountOf(PageText(period));

    if (period.pagePlan == PagePlan::kPlainPage) {
        // The undated page is read in both branches: for its rows when the first page shows at
        // most one page, for the count that takes over otherwise.
        if (ended(ReadProfitPage(period, kPlainProfitPage))) return outcome;
        if (count <= 1) {
            outcome.pagesClaimed = count;
            // Without a row the update ends here: no totals, and the ranking shown stays.
            if (ListGiftRows(period) == 0) {
                outcome.end = RankEnd::kNoGift;
                return outcome;
            }
            return Ranked(period, std::move(outcome));
        }
        count = PageCountOf(PageText(period));
    }

    const PagesRead pages = PagesToRead(count);
    outcome.pagesClaimed = pages.claimed;
    outcome.pagesRead = pages.read;
    outcome.capped = pages.claimed > pages.read;
    const bool loggedOut =
        ListNumberedPages(period, DatedRequest(period.pageRequest, date), outcome);
    if (StopRequested()) {
        outcome.end = RankEnd::kCancelled;
    } else if (loggedOut) {
        outcome.end = RankEnd::kLoggedOut;
    } else if (!outcome.failedPages.empty() &&
               outcome.failedPages.size() == static_cast<std::size_t>(outcome.pagesRead)) {
        outcome.end = RankEnd::kFailed;
        outcome.failure = outcome.failedPages.front();
    } else {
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
                                    RankOutcome& outcome) {
    return ReadNumberedPages(baseAddress_ + pageRequest, outcome.pagesRead, pagesInFlight_,
                             ThisWorkerStopToken(), [&](int page, const WebResponse& response) {
                                 KeepProfitPage(period, response);
                                 if (ExchangeFailed(response)) {
                                     outcome.failedPages.push_back(PageFailureOf(page, response));
                                 } else {
                                     ListGiftRows(period);
                                 }
                                 if (progress_) progress_(page, outcome.pagesRead);
                             });
}

WebResponse RankUpdates::ReadProfitPage(const RankPeriod& period, std::string_view pathAndQuery) {
    WebResponse response = ReadPage(baseAddress_ + Text(pathAndQuery), ThisWorkerStopToken());
    KeepProfitPage(period, response);
    return response;
}

void RankUpdates::KeepProfitPage(const RankPeriod& period, const WebResponse& response) {
    Text page = ConvertProfitBody(period.bodyConversion, response.body,
                                  ResponseCharset(response.rawHeaders));
    PeriodState& state = State(period);
    std::lock_guard lock(state.pageMutex);
    state.pageText = std::move(page);
}

int RankUpdates::ListGiftRows(const RankPeriod& period) {
    std::vector<ListView::Row> rows = GiftRowsOf(PageText(period));
    const int count = static_cast<int>(rows.size());
    if (count > 0) window_.List(period.page.workList).AppendRows(std::move(rows));
    return count;
}

}  // namespace roomdesk
