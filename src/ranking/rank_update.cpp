#include "ranking/rank_update.h"

#include <stop_token>
#include <utility>
#include <vector>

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

void RankUpdates::StartRankUpdate(const RankPeriod& period, WhenBusy whenBusy) {
    PeriodState& state = State(period);
    if (state.finishing || state.restarting) return;
    if (state.workerSlot.Running()) {
        if (whenBusy == WhenBusy::kSkip) return;
        // A start that comes while the old worker ends is ignored: this one starts afresh.
        state.restarting = true;
        StopAndJoin(window_, state.workerSlot);
        state.restarting = false;
    }
    const Text date = today_();
    if (period.startSteps == StartSteps::kOnWindowThread) {
        window_.List(period.page.workList).DeleteAllRows();
        window_.Status(kRankStatusBar).SetText(Utf8ToAnsi(period.startStatus));
    }
    state.workerSlot =
        window_.StartThread([this, period, date] { RankUpdateWorker(period, date); });
}

bool RankUpdates::OnFinishButton(const RankPeriod& period) {
    if (Busy(period)) return false;
    PeriodState& state = State(period);
    state.finishing = true;
    FinishRankUpdate(window_, period);
    state.finishing = false;
    return true;
}

void RankUpdates::RankUpdateWorker(const RankPeriod& period, const Text& date) {
    if (period.startSteps == StartSteps::kOnWorker) {
        window_.Status(kRankStatusBar).SetText(Utf8ToAnsi(period.startStatus));
        window_.List(period.page.workList).DeleteAllRows();
    }
    Text failure = ReadProfitPage(period, DatedRequest(period.firstRequest, date));
    if (StopRequested()) return;
    if (!failure.empty()) return ReportFailure(failure);
    int count = PageCountOf(PageText(period));

    if (period.pagePlan == PagePlan::kPlainPage) {
        // The undated page is read in both branches: for its rows when the first page shows at
        // most one page, for the count that takes over otherwise.
        failure = ReadProfitPage(period, kPlainProfitPage);
        if (StopRequested()) return;
        if (!failure.empty()) return ReportFailure(failure);
        if (count <= 1) {
            // Without a row the update ends here: no totals, and the ranking shown stays.
            if (ListGiftRows(period) > 0) FinishRankUpdate(window_, period);
            return;
        }
        count = PageCountOf(PageText(period));
    }

    PagesRead pages = PagesToRead(count);
    const bool loggedOut = ListNumberedPages(period, DatedRequest(period.pageRequest, date), pages);
    if (StopRequested()) return;
    if (loggedOut) return ReportFailure(Utf8ToAnsi(kLoginExpiredText));
    if (pages.failed > 0 && pages.failed == pages.read) return ReportFailure(pages.firstFailure);
    FinishRankUpdate(window_, period, PagesReadText(period.endStatus, kIncompleteLead, pages));
}

bool RankUpdates::ListNumberedPages(const RankPeriod& period, const Text& pageRequest,
                                    PagesRead& pages) {
    std::vector<WebRequestArgs> requests(static_cast<std::size_t>(pages.read));
    for (int page = 1; page <= pages.read; ++page) {
        WebRequestArgs& request = requests[static_cast<std::size_t>(page - 1)];
        request.url = baseAddress_ + pageRequest + NumberToText(page);
        request.retryPage = true;
    }
    // The pages' own stop: the worker's, or the first logged-out answer, which aborts the pages
    // in flight and asks for no more.
    std::stop_source pagesStop;
    const std::stop_callback forward(ThisWorkerStopToken(), [&] { pagesStop.request_stop(); });
    bool loggedOut = false;
    WebRequests(requests, pagesInFlight_, pagesStop.get_token(),
                [&](std::size_t index, const WebResponse& response) {
                    if (loggedOut) return;
                    if (LoggedOutAnswer(response)) {
                        loggedOut = true;
                        pagesStop.request_stop();
                        return;
                    }
                    const Text failure = KeepProfitPage(period, response);
                    if (failure.empty()) {
                        ListGiftRows(period);
                    } else if (pages.failed++ == 0) {
                        pages.firstFailure = failure;
                    }
                    if (progress_) progress_(static_cast<int>(index) + 1, pages.read);
                });
    return loggedOut;
}

Text RankUpdates::ReadProfitPage(const RankPeriod& period, std::string_view pathAndQuery) {
    return KeepProfitPage(period,
                          ReadPage(baseAddress_ + Text(pathAndQuery), ThisWorkerStopToken()));
}

Text RankUpdates::KeepProfitPage(const RankPeriod& period, const WebResponse& response) {
    Text page = ConvertProfitBody(period.bodyConversion, response.body,
                                  ResponseCharset(response.rawHeaders));
    PeriodState& state = State(period);
    {
        std::lock_guard lock(state.pageMutex);
        state.pageText = std::move(page);
    }
    if (LoggedOutAnswer(response)) return Utf8ToAnsi(kLoginExpiredText);
    return FailureMessage(response);
}

int RankUpdates::ListGiftRows(const RankPeriod& period) {
    std::vector<ListView::Row> rows = GiftRowsOf(PageText(period));
    const int count = static_cast<int>(rows.size());
    if (count > 0) window_.List(period.page.workList).AppendRows(std::move(rows));
    return count;
}

void RankUpdates::ReportFailure(const Text& failure) {
    window_.Status(kRankStatusBar).SetText(Utf8ToAnsi(kUpdateFailedText) + failure);
}

}  // namespace roomdesk
