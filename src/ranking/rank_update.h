// Ranking updates: the gift-income pages of one period read on a worker thread, their gift rows
// listed in the period's work list, then the finishing (top_ten.h); how each ended is a
// RankOutcome, shown in the window and kept for the caller. One update per period at a time: each
// period has one work list, one page text and one worker slot.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "pager/pager.h"
#include "ranking/gift_tally.h"
#include "ranking/rank_outcome.h"
#include "ranking/rank_period.h"
#include "toolkit/window.h"
#include "web/retry_policy.h"
#include "web/web_request.h"

namespace roomdesk {

// Who ranked a period: the start of an update, or the finish button, which ranks the work list as
// it stands.
enum class RankStart {
    kMenu,          // the owner's menu item: a running update is cancelled and a new one starts
    kTimer,         // the refresh timer's tick: while the period's update runs, nothing starts
    kFinishButton,  // the finish button (OnFinishButton); no update starts with it
    kCommandLine,   // the command line: as the menu item
};

// A ranking that replaced the period's shown list, as RankUpdates tells it.
struct ShownRanking {
    const RankPeriod& period;
    RankStart start;
    // The day the site was asked for (time1 and time2 of every dated request) by the update that
    // listed the work list; empty when no update of the period has started.
    const Text& date;
    // Every page the pager claimed was listed: the update finished without a page missing and
    // without the cap. The finish button's ranking is complete when the work list holds what such
    // an update listed.
    bool complete;
    const std::vector<RankRow>& rows;  // the work list as ranked (RankOutcome::rows)
};
using RankingShown = std::function<void(const ShownRanking&)>;

class RankUpdates {
public:
    // Told on the worker after each numbered page of an update was listed or found failed, in
    // page order: the page and the count.
    using PageProgress = std::function<void(int page, int count)>;

    // Requests go to `baseAddress` followed by a path; `today` gives the date of each update;
    // up to `pagesInFlight` numbered pages of an update are asked for at once (1: one after
    // another). However they arrive, pages are listed in page order.
    RankUpdates(Window& window, Text baseAddress, TodayFunction today,
                int pagesInFlight = kDefaultPagesInFlight);
    // Asks every running worker to stop and waits for it, processing the window's events
    // meanwhile so that a worker's pending change to a control can complete.
    ~RankUpdates();
    RankUpdates(const RankUpdates&) = delete;
    RankUpdates& operator=(const RankUpdates&) = delete;

    // On the window's thread: starts an update of the period on a worker of its own. Never do two
    // workers of one period run: while the period's worker runs, the timer's start is ignored and
    // writes nothing (the running update reports its own end), and any other cancels the running
    // update (its transfer is aborted, it writes nothing more, its rows are dropped with the work
    // list) and waits for its worker to end, serving the window's events meanwhile, before the
    // new update starts. A page that never ends cannot hold the period: the transfer is aborted
    // at once. While the finish button's sequence runs, or while a restart is already waiting,
    // every start is ignored. The date of the update is taken here, once: every page of it asks
    // for the same day.
    // Week, month and quarter empty the work list and write the start text here; the day's
    // worker does both itself. The text is written before the worker starts, so every text of
    // the worker comes after it.
    void StartRankUpdate(const RankPeriod& period, RankStart start = RankStart::kMenu);

    // The finish button's click, on the window's thread: FinishRankUpdate over the work list as
    // it stands, ending with the period's endStatus. Ignored, returning false, while the period
    // is busy: the running update finishes by itself and a second sequence would work the same
    // list at the same time.
    bool OnFinishButton(const RankPeriod& period);

    // While the period's worker runs or its finish button's sequence runs.
    bool Busy(const RankPeriod& period) const;
    // The period's most recent worker; an empty handle before its first update.
    WorkerHandle Worker(const RankPeriod& period) const;
    // The last page read for the period.
    Text PageText(const RankPeriod& period) const;
    // How the period's most recent update ended, once its worker has shown it (read it after
    // the worker's Join); empty before the first update ends, and from the start of an update
    // until it ends. A cancelled update's outcome says so.
    std::optional<RankOutcome> Outcome(const RankPeriod& period) const;
    // Set before the first update starts.
    void SetPageProgress(PageProgress progress) { progress_ = std::move(progress); }
    // Told on the window's thread of every ranking that replaced a shown list (an update that
    // finished, or the finish button), once, after the shown list and the status text. An update
    // that failed, met the logged-out answer, found no gift or was cancelled tells nothing. Set
    // before the first update starts.
    void SetRankingShown(RankingShown shown) { shown_ = std::move(shown); }
    // What one update may keep of its gift rows (see ReadAndRank); set before the first update
    // starts.
    void SetUpdateBudget(UpdateBudget budget) { budget_ = budget; }
    // The waiting one update may spend on retries of its pages, in all (RetryBudget); set before
    // the first update starts.
    void SetRetryWaits(std::chrono::milliseconds total) { retryWaits_ = total; }

private:
    struct PeriodState {
        WorkerHandle workerSlot;  // the window's thread only
        bool finishing = false;   // the window's thread only: the finish button's sequence runs
        bool restarting = false;  // the window's thread only: a restart waits for the worker
        // The window's thread only: the date of the update that listed the work list, and whether
        // it listed every page the pager claimed.
        Text listedDate;
        bool listedWhole = false;
        mutable std::mutex pageMutex;
        // Shared with the listing of its rows, so that a page is never copied.
        std::shared_ptr<const Text> pageText;
        mutable std::mutex outcomeMutex;
        std::optional<RankOutcome> outcome;
    };

    PeriodState& State(const RankPeriod& period);
    const PeriodState& State(const RankPeriod& period) const;

    // The worker's routine: ReadAndRank, then on the window's thread the outcome shown
    // (ShowRankOutcome) and told (Tell); then kept for Outcome.
    void RankUpdateWorker(const RankPeriod& period, RankStart start, const Text& date);
    // On the window's thread: a ranking that replaced the shown list, told to shown_.
    void Tell(const RankPeriod& period, RankStart start, bool complete,
              const std::vector<RankRow>& rows);
    // The period's page plan, then the finishing.
    //
    // A read that brings no page (no response, or an error status) is told in the status bar,
    // never left behind the start text:
    // - a page read for its count (the first request; the day's plain page when the first one
    //   shows more than one page) ends the update there as kFailed: without the count nothing
    //   can be listed, and the ranking shown stays as it was;
    // - the day's plain page read for its rows ends the update in the same way;
    // - a numbered page is skipped and the others are listed. When every one failed the update
    //   ends as above; otherwise it finishes, and the status bar ends with the count of pages
    //   that failed instead of endStatus, since the ranking lacks their gifts.
    // A pager that claims more than kMaxPageCount pages has the first kMaxPageCount read, and the
    // status bar ends by saying so instead of endStatus.
    // The site's logged-out answer (web/logged_out.h) to any request ends the update at once as
    // kLoggedOut, whatever the plan: no further page is asked for, those in flight are aborted,
    // and the ranking shown stays as it was.
    // A page that came but holds no pager or no gift row is no failure: it counts 0 pages or
    // lists nothing, as the plans say; a page whose gift rows could not all be read
    // (kUnreadableRowsText) fails as one that did not come, a numbered page among failedPages, the
    // day's plain page read for its rows as kFailed. A worker asked to stop ends kCancelled after
    // its current read, having written nothing more. The gift rows are counted per viewer as each
    // page is listed (GiftTally), and the work list receives one row per viewer with the viewer's
    // total when the pages are read, which the finishing merges as it would merge the gift rows one
    // by one. When the viewers kept reach the update's budget, the update ends at once as kFailed
    // with OverBudgetMessage: no further page is asked for, those in flight are aborted, the work
    // list stays empty and the ranking shown stays as it was. The retries of the update's pages
    // wait retryWaits_ in all at most (RetryBudget); a page that would wait past it fails as it
    // came.
    RankOutcome ReadAndRank(const RankPeriod& period, const Text& date);
    // The finishing of the listed pages (RankWorkList): `outcome` as kFinished with the ranked
    // rows, or kCancelled when the worker was asked to stop meanwhile.
    RankOutcome Ranked(const RankPeriod& period, RankOutcome outcome);
    // Reads pages 1 to outcome.pagesRead of `pageRequest`, up to pagesInFlight_ at once, lists
    // each one that came, in page order, and notes those that failed in outcome.failedPages. The
    // page text ends as the last page read. A logged-out answer (web/logged_out.h) ends the
    // reading at once, the pages in flight aborted: gives true then.
    bool ListNumberedPages(const RankPeriod& period, const Text& pageRequest, RankOutcome& outcome,
                           GiftTally& tally, const std::shared_ptr<RetryBudget>& retries);
    // One GET of the base address followed by `pathAndQuery`, its body kept (KeepProfitPage).
    WebResponse ReadProfitPage(const RankPeriod& period, std::string_view pathAndQuery,
                               const std::shared_ptr<RetryBudget>& retries);
    // The body, converted by the period's conversion, replaces the period's page text, which it
    // gives.
    std::shared_ptr<const Text> KeepProfitPage(const RankPeriod& period,
                                               const WebResponse& response);
    // The period's page text as it stands; null before its first page.
    std::shared_ptr<const Text> CurrentPage(const RankPeriod& period) const;
    // Counts the gift rows of `pageText`, page `page` (0 for a page read alone), in `tally`;
    // gives their number, or nothing when they could not all be read (ForEachGiftRow), which
    // counts none of them. At the budget, `outcome` fails with OverBudgetMessage.
    std::optional<int> ListGiftRows(const Text& pageText, int page, GiftTally& tally,
                                    RankOutcome& outcome);
    // The gifts counted become the work list's rows (GiftTally::TakeCells).
    void WriteWorkList(const RankPeriod& period, GiftTally& tally);

    Window& window_;
    const Text baseAddress_;
    const TodayFunction today_;
    const int pagesInFlight_;
    std::array<PeriodState, kPeriodCount> states_;
    PageProgress progress_;
    RankingShown shown_;
    UpdateBudget budget_;
    std::chrono::milliseconds retryWaits_ = kRetryWaitBudget;
};

}  // namespace roomdesk
