// How whole updates against the stand-in site end, as the value the worker makes: each way an
// update can end, with its pages, its failures and its rows, and the window showing that value.
#include "ranking/rank_outcome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pager/pager.h"
#include "ranking/rank_update.h"
#include "ranking_site_fixture.h"
#include "text/encoding.h"
#include "web/web_request.h"

namespace roomdesk::testing {
namespace {

constexpr char kPlain[] = "/room/my/profit";

// A page holding only a pager. It makes the claimed page count differ from the gifts served, e.g.
// kMaxPageCount + 7 pages while five gifts fit on page 1.
std::string PagerOnly(int pages) {
    return "<html><body><span>共 " + std::to_string(pages) + " 页</span></body></html>";
}

// How many gifts of 100 the ranked rows add up to; -1 when a total is no number.
int GiftsIn(const std::vector<RankRow>& rows) {
    int total = 0;
    for (const RankRow& row : rows) {
        // Rows with an empty total add nothing and do not count as a failure.
        if (row.total.empty()) continue;
        const int amount = ToInteger(row.total);
        // A total that ToInteger reads as zero or less makes the whole result -1, so a bad total
        // cannot pass as a small ranking.
        if (amount <= 0) return -1;
        total += amount;
    }
    // For example, totals of 2000, 2000 and 500 give 4500 / 100 = 45.
    return total / 100;
}

// A failed page as a case expects it: which page, how and with which status.
struct Failed {
    int page;
    WebFailure kind;
    // A body cut off mid-way is expected with status 200, so a missing status and a sent one are
    // told apart.
    std::optional<int> httpStatus;
};

// Keeps page, kind and httpStatus of each PageFailure, in order, so that cases compare just these
// three.
std::vector<Failed> FailedOf(const std::vector<PageFailure>& failures) {
    std::vector<Failed> result;
    result.reserve(failures.size());
    for (const PageFailure& failure : failures) {
        result.push_back({failure.page, failure.kind, failure.httpStatus});
    }
    return result;
}

// Together with PrintTo, this lets EXPECT_EQ compare and print vectors and optionals of Failed.
// Googletest finds both by argument-dependent lookup in this namespace.
bool operator==(const Failed& a, const Failed& b) {
    return a.page == b.page && a.kind == b.kind && a.httpStatus == b.httpStatus;
}

void PrintTo(const Failed& f, std::ostream* os) {
    *os << "{page " << f.page << ", kind " << static_cast<int>(f.kind) << ", status "
        << (f.httpStatus ? std::to_string(*f.httpStatus) : "none") << "}";
}

class RankOutcomeTest : public RankingSiteTest {
protected:
    // Empty while an update of the period is running, as the cancel test checks.
    std::optional<RankOutcome> Outcome(const RankPeriod& period) {
        return rankings_->Updates().Outcome(period);
    }

    // Polls until the site has received a request for `target`, ten seconds at most.
    bool SiteReceived(const std::string& target) {
        // Polls the recorded requests every 5 ms. A request that never comes fails the caller's
        // ASSERT after ten seconds instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const site::RecordedRequest& request : site_.Requests()) {
                if (request.target == target) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(RankOutcomeTest, EachEndOfAnUpdateIsItsOwnValue) {
    // A fault with only a prefix matches every dated target, and the first matching fault applies.
    // It therefore keeps the later kPlain fault, whose prefix also matches dated targets, to the
    // plain page alone.
    const site::Fault passThrough{.pathPrefix = "/room/my/profit?"};
    struct Case {
        const char* what;
        const RankPeriod& period;
        // For example, 45 gifts make pages of 20, 20 and 5, so three pages are claimed and read.
        int gifts;                                               // of 100 on the day, 20 a page
        std::vector<std::pair<std::string, std::string>> pages;  // hand-made: target, body
        std::vector<site::Fault> faults;
        bool endSessions;
        RankEnd end;
        // On the day, one page claimed and none read means the plain page's own rows were used.
        int claimed, read;
        bool capped;
        std::vector<Failed> failedPages;
        std::optional<Failed> failure;
        // In the capped case the five gifts all sit on the hand-made page 1, so 0 are ranked.
        int ranked;  // gifts in the ranked rows (a hand-made page holds none); -1: no rows
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"week, every page read", kWeekPeriod, 45, {}, {}, false,
         RankEnd::kFinished, 3, 3, false, {}, {}, 45},
        {"day, the plain page's rows", kDayPeriod, 5, {}, {}, false,
         RankEnd::kFinished, 1, 0, false, {}, {}, 5},
        {"day, three numbered pages", kDayPeriod, 45, {}, {}, false,
         RankEnd::kFinished, 3, 3, false, {}, {}, 45},
        {"week, a pager that claims past the cap", kWeekPeriod, 5,
         {{ProfitTarget(2, 1), PagerOnly(kMaxPageCount + 7)}}, {}, false,
         RankEnd::kFinished, kMaxPageCount + 7, kMaxPageCount, true, {}, {}, 0},
        {"month, pages 2 and 3 fail", kMonthPeriod, 45, {},
         {{.pathPrefix = ProfitTarget(3, 2), .status = 502},
          {.pathPrefix = ProfitTarget(3, 3), .dropMidBody = true}}, false,
         RankEnd::kFinished, 3, 3, false,
         {{2, WebFailure::kNone, 502}, {3, WebFailure::kDropped, 200}}, {}, 20},
        {"quarter, the count's page fails", kQuarterPeriod, 45, {},
         {{.pathPrefix = ProfitTarget(4, 1), .status = 502, .times = 1}}, false,
         RankEnd::kFailed, 0, 0, false, {}, Failed{0, WebFailure::kNone, 502}, -1},
        {"day, the plain page read for its rows is cut off", kDayPeriod, 5, {},
         {passThrough, {.pathPrefix = kPlain, .dropMidBody = true}}, false,
         RankEnd::kFailed, 0, 0, false, {}, Failed{0, WebFailure::kDropped, 200}, -1},
        {"day, every numbered page fails", kDayPeriod, 45, {},
         {{.pathPrefix = ProfitTarget(1, 0) + "&page=", .status = 500}}, false,
         RankEnd::kFailed, 3, 3, false,
         {{1, WebFailure::kNone, 500}, {2, WebFailure::kNone, 500}, {3, WebFailure::kNone, 500}},
         Failed{1, WebFailure::kNone, 500}, -1},
        {"day, no gift on the plain page", kDayPeriod, 0, {}, {}, false,
         RankEnd::kNoGift, 1, 0, false, {}, {}, -1},
        // The session ends for good: these come last.
        {"week, the session ended", kWeekPeriod, 45, {}, {}, true,
         RankEnd::kLoggedOut, 0, 0, false, {}, {}, -1},
        {"week, the session ended after the count", kWeekPeriod, 45,
         {{ProfitTarget(2, 1), PagerOnly(3)}}, {}, true,
         RankEnd::kLoggedOut, 3, 3, false, {}, {}, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServeGifts(ManyGifts(c.gifts));
        for (const auto& [target, body] : c.pages) site_.SetPage(target, body);
        for (const site::Fault& fault : c.faults) site_.AddFault(fault);
        // An ended session is not restored for later cases, which is why those cases come last.
        if (c.endSessions) site_.EndAllSessions();
        ShowEarlierRanking(c.period);
        // Eight pages in flight only for the capped case, which reads kMaxPageCount pages. The
        // setting is put back to 1 at the end of the iteration.
        if (c.capped) UsePagesInFlight(8);

        RunUpdate(c.period);

        const std::optional<RankOutcome> outcome = Outcome(c.period);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->end, c.end);
        EXPECT_EQ(outcome->pagesClaimed, c.claimed);
        EXPECT_EQ(outcome->pagesRead, c.read);
        EXPECT_EQ(outcome->capped, c.capped);
        EXPECT_EQ(FailedOf(outcome->failedPages), c.failedPages);
        // The single failure goes through FailedOf as a one-element vector, so the optional
        // compares page, kind and status only.
        EXPECT_EQ(outcome->failure ? std::optional(FailedOf({*outcome->failure})[0])
                                   : std::optional<Failed>(),
                  c.failure);
        // Complete holds only for a finished update with no failed page and no cap. The month case
        // with pages 2 and 3 failing finishes but is not complete.
        EXPECT_EQ(outcome->Complete(),
                  c.end == RankEnd::kFinished && c.failedPages.empty() && !c.capped);
        // An update that ranks nothing must leave the earlier ranking on screen.
        if (c.ranked < 0) {
            EXPECT_TRUE(outcome->rows.empty());
            EXPECT_EQ(ListRows(c.period.page.shownList), EarlierRanking());
        } else {
            EXPECT_EQ(GiftsIn(outcome->rows), c.ranked);
            ASSERT_FALSE(outcome->rows.empty());
            EXPECT_EQ(outcome->rows[0].label, Utf8ToAnsi("第一名"));
            // The shown list must be exactly what ShownRows makes of the outcome's rows.
            EXPECT_EQ(ListRows(c.period.page.shownList), ShownRows(outcome->rows));
        }
        // The window says what the value says; an update that wrote no end text leaves the
        // start text.
        const Text endText = RankEndText(c.period, *outcome);
        // An empty end text means the update wrote none, as for a cancelled update, so the status
        // keeps the period's start text.
        EXPECT_EQ(StatusText(), endText.empty() ? Utf8ToAnsi(c.period.startStatus) : endText);
        if (c.capped) UsePagesInFlight(1);
    }
}

// A running update has no outcome yet, whatever the one before it was; one asked to stop ends
// cancelled, having shown nothing.
TEST_F(RankOutcomeTest, AnUpdateAskedToStopEndsCancelled) {
    // Each period first runs one finished update, so the later check shows that a new run clears
    // the earlier outcome.
    for (const RankPeriod* period : {&kDayPeriod, &kWeekPeriod}) {
        SCOPED_TRACE(period->seltype);
        ServeGifts(ManyGifts(45));
        RunUpdate(*period);
        ASSERT_TRUE(Outcome(*period).has_value());
        ASSERT_EQ(Outcome(*period)->end, RankEnd::kFinished);

        const std::string held = ProfitTarget(period->seltype, 2);
        // Page 2 is held for a minute, once, so the worker is mid-read when it is asked to stop.
        site_.AddFault({.pathPrefix = held, .delayMs = 60000, .times = 1});
        ShowEarlierRanking(*period);
        ChooseUpdate(*period);
        // The request must reach the site before the outcome is checked, or the update might not
        // yet be reading.
        ASSERT_TRUE(SiteReceived(held));
        EXPECT_FALSE(Outcome(*period).has_value());

        const auto start = std::chrono::steady_clock::now();
        rankings_->Updates().Worker(*period).RequestStop();
        WaitForWorkers();
        // The stop must abort the held transfer: five seconds against its minute-long delay.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

        const std::optional<RankOutcome> outcome = Outcome(*period);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->end, RankEnd::kCancelled);
        EXPECT_TRUE(outcome->rows.empty());
        // A cancelled update has no end text and has shown nothing, so both the list and the
        // status are as before.
        EXPECT_EQ(RankEndText(*period, *outcome), "");
        EXPECT_EQ(ListRows(period->page.shownList), EarlierRanking());
        EXPECT_EQ(StatusText(), Utf8ToAnsi(period->startStatus));
    }
}

}  // namespace
}  // namespace roomdesk::testing
