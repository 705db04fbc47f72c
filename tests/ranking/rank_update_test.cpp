// Whole ranking updates against the stand-in site: the requests of each period's page plan, the
// rows listed, the top ten shown, the status texts, failed pages and starts that overlap.
#include "ranking/rank_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pager/pager.h"
#include "ranking_site_fixture.h"
#include "site/stand_in_site.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk::testing {
namespace {

using Rows = std::vector<ListView::Row>;

constexpr char kPlain[] = "/room/my/profit";

Text A(std::string_view utf8) { return Utf8ToAnsi(utf8); }

// The rows padded with empty rows to the ten of a shown list.
Rows TenRows(Rows rows) {
    rows.resize(10, {"", "", ""});
    return rows;
}

// How many gifts of 100 the work list's amounts add up to.
int GiftsIn(const Rows& rows) {
    int total = 0;
    for (const auto& row : rows) total += ToInteger(row[2]);
    return total / 100;
}

// A page of the site's own layout holding only a pager, as UTF-8.
std::string PagerOnly(int pages) {
    return "<html><body><span>共 " + std::to_string(pages) + " 页</span></body></html>";
}

// Polls until the site has received a request for `target`, ten seconds at most.
bool SiteReceived(const site::StandInSite& site, const std::string& target) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const site::RecordedRequest& request : site.Requests()) {
            if (request.target == target) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct SequenceCase {
    const char* what;
    const RankPeriod& period;
    int gifts;                                               // of 100 on the day, 20 a page
    std::vector<std::pair<std::string, std::string>> pages;  // hand-made: target, body
    std::vector<std::string> expected;
    int listed;  // gifts in the work list at the end
};

// Every plan: the day's branches, the numbered periods, counts taken once, no count, no gift.
const std::vector<SequenceCase>& PlanCases() {
    static const std::vector<SequenceCase> cases = {
        {"day, 3 pages: the plain page's count takes over",
         kDayPeriod,
         45,
         {},
         {ProfitTarget(1, 0), kPlain, ProfitTarget(1, 1), ProfitTarget(1, 2), ProfitTarget(1, 3)},
         45},
        {"day, count 5 on the first page, 2 on the plain page",
         kDayPeriod,
         45,
         {{ProfitTarget(1, 0), PagerOnly(5)}, {kPlain, PagerOnly(2)}},
         {ProfitTarget(1, 0), kPlain, ProfitTarget(1, 1), ProfitTarget(1, 2)},
         40},
        {"day, count 1: the plain page is listed",
         kDayPeriod,
         5,
         {},
         {ProfitTarget(1, 0), kPlain},
         5},
        {"day, no pager on the first page: the plain page is listed",
         kDayPeriod,
         5,
         {{ProfitTarget(1, 0), "<html>nothing</html>"}},
         {ProfitTarget(1, 0), kPlain},
         5},
        {"day, count 1: the plain page's own count of 3 is not followed",
         kDayPeriod,
         45,
         {{ProfitTarget(1, 0), PagerOnly(1)}},
         {ProfitTarget(1, 0), kPlain},
         20},
        {"week, 3 pages: page 1 read for the count, then 1 to 3",
         kWeekPeriod,
         45,
         {},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2), ProfitTarget(2, 3)},
         45},
        {"month, 3 pages",
         kMonthPeriod,
         45,
         {},
         {ProfitTarget(3, 1), ProfitTarget(3, 1), ProfitTarget(3, 2), ProfitTarget(3, 3)},
         45},
        {"quarter, 3 pages",
         kQuarterPeriod,
         45,
         {},
         {ProfitTarget(4, 1), ProfitTarget(4, 1), ProfitTarget(4, 2), ProfitTarget(4, 3)},
         45},
        {"week, the count is taken once, from the first request",
         kWeekPeriod,
         45,
         {{ProfitTarget(2, 1), PagerOnly(2)}},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2)},
         20},
        {"week, a pager without spaces gives no count",
         kWeekPeriod,
         45,
         {{ProfitTarget(2, 1), "<span>共3页</span>"}},
         {ProfitTarget(2, 1)},
         0},
        {"quarter, no gift at all: one page",
         kQuarterPeriod,
         0,
         {},
         {ProfitTarget(4, 1), ProfitTarget(4, 1)},
         0},
    };
    return cases;
}

TEST_F(RankingSiteTest, EachPlanRequestsExactlyItsPages) {
    for (const SequenceCase& c : PlanCases()) {
        SCOPED_TRACE(c.what);
        ServeGifts(ManyGifts(c.gifts));
        for (const auto& [target, body] : c.pages) site_.SetPage(target, body);
        RunUpdate(c.period);
        EXPECT_EQ(ProfitTargets(), c.expected);
        EXPECT_EQ(GiftsIn(ListRows(c.period.page.workList)), c.listed);
        EXPECT_EQ(ListRows(c.period.page.shownList).size(), 10u);
    }
}

// The pages of a plan read four at a time, with early pages answered last, give exactly what
// reading them one after another gives: the same requests, rows, ranking and status text.
TEST_F(RankingSiteTest, ConcurrentReadingGivesWhatSequentialReadingGives) {
    struct Result {
        std::vector<std::string> targets;  // sorted: the order of arrival is free
        Rows work, shown;
        Text status;
    };
    auto run = [&](const SequenceCase& c, int pagesInFlight, int failingPage) {
        ServeGifts(ManyGifts(c.gifts));
        for (const auto& [target, body] : c.pages) site_.SetPage(target, body);
        // The first fault that matches a request applies.
        if (failingPage > 0) {
            site_.AddFault(
                {.pathPrefix = ProfitTarget(c.period.seltype, failingPage), .status = 500});
        }
        for (int page = 1; page <= 3; ++page) {
            site_.AddFault(
                {.pathPrefix = ProfitTarget(c.period.seltype, page), .delayMs = 30 * (4 - page)});
        }
        UsePagesInFlight(pagesInFlight);
        RunUpdate(c.period);
        Result result{ProfitTargets(), ListRows(c.period.page.workList),
                      ListRows(c.period.page.shownList), StatusText()};
        std::sort(result.targets.begin(), result.targets.end());
        return result;
    };
    for (const SequenceCase& c : PlanCases()) {
        for (int failingPage : {0, 2}) {
            SCOPED_TRACE(std::string(c.what) + (failingPage ? ", page 2 failing" : ""));
            const Result one = run(c, 1, failingPage);
            const Result four = run(c, 4, failingPage);
            EXPECT_EQ(four.targets, one.targets);
            EXPECT_EQ(four.work, one.work);
            EXPECT_EQ(four.shown, one.shown);
            EXPECT_EQ(four.status, one.status);
        }
    }
}

TEST_F(RankingSiteTest, ACancelDuringConcurrentReadsLeavesNoTransferRunning) {
    ServeGifts(ManyGifts(200));  // ten pages
    // The first request, for the count, comes at once; every page after it takes a minute.
    site_.AddFault({.pathPrefix = ProfitTarget(2, 1), .times = 1});
    site_.AddFault({.pathPrefix = ProfitTarget(2, 0), .delayMs = 60000});
    UsePagesInFlight(4);
    ChooseUpdate(kWeekPeriod);
    const WorkerHandle worker = rankings_->Updates().Worker(kWeekPeriod);
    // The count, then four pages in flight.
    ASSERT_TRUE(SiteReceived(site_, ProfitTarget(2, 4)));
    const auto start = std::chrono::steady_clock::now();
    worker.RequestStop();
    worker.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // No page was asked for after the stop, and none was listed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ProfitTargets().size(), 5u);
    EXPECT_TRUE(ListRows(kWeekPeriod.page.workList).empty());
}

TEST_F(RankingSiteTest, OnlyGiftsOfOneHundredAreListed) {
    ServeGifts({GiftAt("a", "10:00:05"), GiftAt("b", "10:00:04", 200),
                GiftAt("c", "10:00:03", 1000), GiftAt("a", "10:00:02"),
                GiftAt("d", "10:00:01", 10)});
    RunUpdate(kWeekPeriod);
    EXPECT_EQ(ListRows(kWeekPeriod.page.workList),
              (Rows{{A("第一名"), "a", "200"}, {A("第二名"), "", ""}}));
}

struct TopTenCase {
    const RankPeriod& period;
    Rows shown;
    const char* endStatus;
};

TEST_F(RankingSiteTest, ShowsTheTopTenOfEachPeriod) {
    // Newest first on the page, so 土豪甲 appears before Cat: equal totals come out reversed.
    const std::vector<site::Gift> gifts = {
        GiftAt("土豪甲", "12:00:09"), GiftAt("Cat", "12:00:08"), GiftAt("bob", "12:00:07"),
        GiftAt("土豪甲", "12:00:06"), GiftAt("Cat", "12:00:05"), GiftAt("bob", "12:00:04"),
        GiftAt("土豪甲", "12:00:03"), GiftAt("Cat", "12:00:02"),
    };
    const Rows three = {{A("第一名"), "Cat", "300"},
                        {A("第二名"), A("土豪甲"), "300"},
                        {A("第三名"), "bob", "200"}};
    Rows threeAndSeed = three;
    threeAndSeed.push_back({A("第四名"), "", ""});
    const TopTenCase cases[] = {
        {kDayPeriod, three, "更新完毕！"},
        {kWeekPeriod, threeAndSeed, "更新完毕！"},
        {kMonthPeriod, threeAndSeed, "更新完毕"},
        {kQuarterPeriod, threeAndSeed, "更新完毕！"},
    };
    for (const TopTenCase& c : cases) {
        SCOPED_TRACE(c.period.page.shownList.name);
        ServeGifts(gifts);
        RunUpdate(c.period);
        EXPECT_EQ(ListRows(c.period.page.shownList), TenRows(c.shown));
        EXPECT_EQ(ListRows(c.period.page.workList), c.shown);
        EXPECT_EQ(StatusText(), A(c.endStatus));
    }
    // Every update paused twice on its worker.
    const auto pauses = Pauses();
    ASSERT_EQ(pauses.size(), 8u);
    for (const Pause& pause : pauses) {
        EXPECT_FALSE(pause.onWindowThread);
        EXPECT_EQ(pause.ms, 1000);
    }
}

TEST_F(RankingSiteTest, RequestsCarryTheDateOfEachUpdate) {
    ServeGifts(ManyGifts(25));
    today_ = "2024-06-03";
    RunUpdate(kWeekPeriod);
    today_ = "2025-01-01";
    RunUpdate(kDayPeriod);
    EXPECT_EQ(ProfitTargets(),
              (std::vector<std::string>{
                  "/room/my/profit?time1=2024-06-03&time2=2024-06-03&seltype=2&page=1",
                  "/room/my/profit?time1=2024-06-03&time2=2024-06-03&seltype=2&page=1",
                  "/room/my/profit?time1=2025-01-01&time2=2025-01-01&seltype=1",
                  "/room/my/profit",
              }));

    // Without a clock of its own the update asks for the local date.
    rankings_ = std::make_unique<Rankings>(window_, site_.BaseUrl());
    rankings_->Install();
    site_.ClearRequests();
    const std::string before = site::LocalDate();
    RunUpdate(kMonthPeriod);
    const std::string after = site::LocalDate();
    const std::vector<std::string> targets = ProfitTargets();
    ASSERT_FALSE(targets.empty());
    EXPECT_TRUE(targets[0] == ProfitTarget(3, 1, before) || targets[0] == ProfitTarget(3, 1, after))
        << targets[0];
}

// A page of five gift rows from "a" and then one whose nickname is longer than the matching of
// the rows allows for (PCRE2's match limit, ten million steps, is passed at ten million units).
std::string UnreadableRowsPage() {
    const std::string row = "<td class=\"org\">100</td>\r\n                <td>";
    const std::string rowEnd = "</td>\r\n              </tr>\r\n";
    std::string page;
    for (int i = 0; i < 5; ++i) page.append(row).append("a").append(rowEnd);
    return page.append(row).append(12'000'000, 'x').append(rowEnd);
}

struct FailureCase {
    const char* what;
    const RankPeriod& period;
    int gifts;
    std::vector<site::Fault> faults;
    std::vector<std::string> expected;
    int listed;  // -1: the update ended without finishing
    const char* status;
};

TEST_F(RankingSiteTest, PagesThatBringNoResponseAreReported) {
    const site::Fault passThrough{.pathPrefix = "/room/my/profit?"};
    const FailureCase cases[] = {
        {"week, page 2 of 3 fails: pages 1 and 3 are listed",
         kWeekPeriod,
         45,
         {{.pathPrefix = ProfitTarget(2, 2), .status = 500}},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2), ProfitTarget(2, 3)},
         25,
         "更新完毕，但有1页读取失败：网站返回错误（HTTP 500）"},
        {"day, page 2 of 3 is cut off",
         kDayPeriod,
         45,
         {{.pathPrefix = ProfitTarget(1, 2), .dropMidBody = true}},
         {ProfitTarget(1, 0), kPlain, ProfitTarget(1, 1), ProfitTarget(1, 2), ProfitTarget(1, 3)},
         25,
         "更新完毕，但有1页读取失败：与网站的连接中断"},
        {"month, pages 2 and 3 fail: the first failure is told",
         kMonthPeriod,
         45,
         {{.pathPrefix = ProfitTarget(3, 2), .status = 502},
          {.pathPrefix = ProfitTarget(3, 3), .dropMidBody = true}},
         {ProfitTarget(3, 1), ProfitTarget(3, 1), ProfitTarget(3, 2), ProfitTarget(3, 3)},
         20,
         "更新完毕，但有2页读取失败：网站返回错误（HTTP 502）"},
        {"quarter, the first request fails",
         kQuarterPeriod,
         45,
         {{.pathPrefix = ProfitTarget(4, 1), .status = 502, .times = 1}},
         {ProfitTarget(4, 1)},
         -1,
         "更新失败：网站返回错误（HTTP 502）"},
        {"week, page 2 busy on every try: it is asked for four times, then named",
         kWeekPeriod,
         45,
         {{.pathPrefix = ProfitTarget(2, 2), .status = 503, .headers = {{"Retry-After", "0"}}}},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2), ProfitTarget(2, 2),
          ProfitTarget(2, 2), ProfitTarget(2, 2), ProfitTarget(2, 3)},
         25,
         "更新完毕，但有1页读取失败：网站返回错误（HTTP 503）"},
        {"week, page 2 busy three times, then served",
         kWeekPeriod,
         45,
         {{.pathPrefix = ProfitTarget(2, 2),
           .status = 503,
           .times = 3,
           .headers = {{"Retry-After", "0"}}}},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2), ProfitTarget(2, 2),
          ProfitTarget(2, 2), ProfitTarget(2, 2), ProfitTarget(2, 3)},
         45,
         "更新完毕！"},
        {"quarter, the first request busy once, then served",
         kQuarterPeriod,
         45,
         {{.pathPrefix = ProfitTarget(4, 1), .status = 429, .times = 1}},
         {ProfitTarget(4, 1), ProfitTarget(4, 1), ProfitTarget(4, 1), ProfitTarget(4, 2),
          ProfitTarget(4, 3)},
         45,
         "更新完毕！"},
        {"day, the first request fails",
         kDayPeriod,
         45,
         {{.pathPrefix = ProfitTarget(1, 0), .status = 500, .times = 1}},
         {ProfitTarget(1, 0)},
         -1,
         "更新失败：网站返回错误（HTTP 500）"},
        {"day, the plain page read for its count fails",
         kDayPeriod,
         45,
         {passThrough, {.pathPrefix = kPlain, .status = 500}},
         {ProfitTarget(1, 0), kPlain},
         -1,
         "更新失败：网站返回错误（HTTP 500）"},
        {"day, the plain page read for its rows fails",
         kDayPeriod,
         5,
         {passThrough, {.pathPrefix = kPlain, .dropMidBody = true}},
         {ProfitTarget(1, 0), kPlain},
         -1,
         "更新失败：与网站的连接中断"},
        {"day, every dated page fails",
         kDayPeriod,
         45,
         {{.pathPrefix = ProfitTarget(1, 0) + "&page=", .status = 500}},
         {ProfitTarget(1, 0), kPlain, ProfitTarget(1, 1), ProfitTarget(1, 2), ProfitTarget(1, 3)},
         -1,
         "更新失败：网站返回错误（HTTP 500）"},
        {"week, the rows of page 2 cannot all be read: pages 1 and 3 are listed",
         kWeekPeriod,
         45,
         {{.pathPrefix = ProfitTarget(2, 2), .body = UnreadableRowsPage()}},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2), ProfitTarget(2, 3)},
         25,
         "更新完毕，但有1页读取失败：网页中的礼物记录无法完整读取"},
        {"day, the rows of the plain page read for its rows cannot all be read",
         kDayPeriod,
         5,
         {passThrough, {.pathPrefix = kPlain, .body = UnreadableRowsPage()}},
         {ProfitTarget(1, 0), kPlain},
         -1,
         "更新失败：网页中的礼物记录无法完整读取"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServeGifts(ManyGifts(c.gifts));
        for (const site::Fault& fault : c.faults) site_.AddFault(fault);
        ShowEarlierRanking(c.period);
        RunUpdate(c.period);
        EXPECT_EQ(ProfitTargets(), c.expected);
        EXPECT_EQ(StatusText(), A(c.status));
        if (c.listed < 0) {
            EXPECT_EQ(ListRows(c.period.page.shownList), EarlierRanking());
        } else {
            EXPECT_EQ(GiftsIn(ListRows(c.period.page.workList)), c.listed);
            EXPECT_EQ(ListRows(c.period.page.shownList), TenRows(ListRows(c.period.page.workList)));
        }
    }
}

// Pages as servers in front of the site may send them: compressed, or in another charset
// that their Content-Type names. The ranking is the one of the plain pages.
TEST_F(RankingSiteTest, CompressedPagesAndPagesInAnotherCharsetRankAlike) {
    std::vector<site::Gift> gifts = ManyGifts(45);
    for (std::size_t i = 0; i < gifts.size(); i += 3) gifts[i].viewer = "土豪" + gifts[i].viewer;
    ServeGifts(gifts);
    RunUpdate(kWeekPeriod);
    const Rows plain = ListRows(kWeekPeriod.page.shownList);
    ASSERT_EQ(StatusText(), A("更新完毕！"));
    const std::vector<std::string> targets = ProfitTargets();

    const site::Fault cases[] = {
        {.encoding = "gzip"},
        {.encoding = "deflate"},
        {.charset = "gbk"},
        {.charset = "gbk", .encoding = "gzip"},
    };
    for (site::Fault fault : cases) {
        SCOPED_TRACE(fault.charset + " " + fault.encoding);
        fault.pathPrefix = "/room/my/profit";
        ServeGifts(gifts);
        site_.AddFault(fault);
        ShowEarlierRanking(kWeekPeriod);
        RunUpdate(kWeekPeriod);
        EXPECT_EQ(ListRows(kWeekPeriod.page.shownList), plain);
        EXPECT_EQ(StatusText(), A("更新完毕！"));
        EXPECT_EQ(ProfitTargets(), targets);
    }
}

TEST_F(RankingSiteTest, AnUnreachableSiteIsReportedForEveryPeriod) {
    rankings_ =
        std::make_unique<Rankings>(window_, site::ClosedSiteAddress(), [] { return Text(kToday); });
    rankings_->Install();
    for (const RankPeriod& period : kRankPeriods) {
        SCOPED_TRACE(period.page.shownList.name);
        ShowEarlierRanking(period);
        RunUpdate(period);
        EXPECT_EQ(StatusText(), A("更新失败：无法连接网站"));
        EXPECT_EQ(ListRows(period.page.shownList), EarlierRanking());
    }
    EXPECT_TRUE(Pauses().empty());
}

TEST_F(RankingSiteTest, TheMenuRestartsARunningUpdateWhileTheTimerAndTheButtonLeaveIt) {
    struct Case {
        const RankPeriod& period;
        const char* periodItem;
        std::vector<std::string> oneUpdate;
    };
    const Case cases[] = {
        {kDayPeriod,
         "当天排名",
         {ProfitTarget(1, 0), kPlain, ProfitTarget(1, 1), ProfitTarget(1, 2)}},
        {kWeekPeriod, "当周排名", {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodItem);
        ServeGifts(ManyGifts(25));
        // Page 2 of the first update does not come for a minute: that update has listed page 1
        // and waits while the timer, the finish button and then the owner start it again.
        site_.AddFault({.pathPrefix = c.oneUpdate.back(), .delayMs = 60000, .times = 1});
        window_.Combo(ComboBoxId("组合框3")).Type(A(c.periodItem));
        ASSERT_TRUE(window_.Check(CheckBoxId("选择框1")).Click());
        ChooseUpdate(c.period);
        const WorkerHandle first = rankings_->Updates().Worker(c.period);
        ASSERT_TRUE(SiteReceived(site_, c.oneUpdate.back()));

        EXPECT_TRUE(window_.Clock(TimerId("时钟1")).Fire());
        EXPECT_FALSE(rankings_->Updates().OnFinishButton(c.period));
        EXPECT_TRUE(first.Running());
        EXPECT_EQ(ProfitTargets(), c.oneUpdate);  // neither started anything

        const auto start = std::chrono::steady_clock::now();
        ChooseUpdate(c.period);
        // The first update's transfer was aborted, not waited for.
        EXPECT_FALSE(first.Running());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        WaitForWorkers();

        std::vector<std::string> twoUpdates = c.oneUpdate;
        twoUpdates.insert(twoUpdates.end(), c.oneUpdate.begin(), c.oneUpdate.end());
        EXPECT_EQ(ProfitTargets(), twoUpdates);
        // The second update's rows alone: the first one's page 1 is not counted twice.
        EXPECT_EQ(GiftsIn(ListRows(c.period.page.workList)), 25);
        EXPECT_EQ(ListRows(c.period.page.shownList), TenRows(ListRows(c.period.page.workList)));
        EXPECT_EQ(StatusText(), A("更新完毕！"));
        ASSERT_TRUE(window_.Check(CheckBoxId("选择框1")).Click());  // the timer off again
    }
}

TEST_F(RankingSiteTest, APagerClaimingMillionsOfPagesIsReadUpToTheCap) {
    ServeGifts(ManyGifts(25));
    // Every numbered page of the week says 99,999,999 pages.
    site_.SetPage(ProfitTarget(2, 1), PagerOnly(99999999));
    RunUpdate(kWeekPeriod);
    const std::vector<std::string> targets = ProfitTargets();
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kMaxPageCount + 1));
    EXPECT_EQ(targets.back(), ProfitTarget(2, kMaxPageCount));
    EXPECT_EQ(StatusText(), A("更新完毕，但网站称有99999999页，只读取了前5000页"));
    // Page 2 holds the site's 5 last gifts; every later page is past the end and holds none.
    EXPECT_EQ(GiftsIn(ListRows(kWeekPeriod.page.workList)), 5);
}

TEST_F(RankingSiteTest, UpdatesOfTwoPeriodsRunSideBySide) {
    ServeGifts(ManyGifts(25));
    site_.AddFault({.pathPrefix = ProfitTarget(2, 1), .delayMs = 300, .times = 1});
    ChooseUpdate(kWeekPeriod);
    ChooseUpdate(kMonthPeriod);
    WaitForWorkers();
    EXPECT_EQ(GiftsIn(ListRows(kWeekPeriod.page.workList)), 25);
    EXPECT_EQ(GiftsIn(ListRows(kMonthPeriod.page.workList)), 25);
    // The slow week ended last: its text stands.
    EXPECT_EQ(StatusText(), A("更新完毕！"));
}

// Pages of many gift rows: those of a few viewers are counted per viewer as they come, however
// many; made-up viewers end the update at its budget, the ranking shown kept.
TEST_F(RankingSiteTest, AnUpdateKeepsItsViewersWithinItsBudget) {
    constexpr std::size_t kRows = 500;  // a page
    constexpr int kPages = 30;
    // Pages in flight, and pages asked for past the one being listed at most (web_request.h).
    constexpr std::size_t kInFlight = 4;
    constexpr std::size_t kAhead = kLookAheadPerTransfer * kInFlight;
    const UpdateBudget budget{.viewers = 5000, .bytes = std::size_t{1} << 20};
    struct Case {
        const char* what;
        const RankPeriod& period;
        std::size_t viewers;  // 0: each row a new viewer
        UpdateBudget budget;
        std::size_t pagesAskedAtMost;  // of the numbered pages
        const char* status;
    };
    const Case cases[] = {
        {"week, 15,000 gifts of 50 viewers", kWeekPeriod, 50, budget, kPages, "更新完毕！"},
        {"day, 15,000 gifts of 50 viewers", kDayPeriod, 50, budget, kPages, "更新完毕！"},
        {"week, every gift from a new viewer: page 11 passes 5,000 viewers", kWeekPeriod, 0, budget,
         11 + kAhead, "更新失败：排行数据超出上限（5000名观众或1 MiB），已停止读取"},
        {"month, page 20 passes the bytes of 1 MiB",
         kMonthPeriod,
         0,
         {.viewers = 100000, .bytes = std::size_t{1} << 20},
         20 + kAhead,
         "更新失败：排行数据超出上限（100000名观众或1 MiB），已停止读取"},
        {"day, one page past the budget",
         kDayPeriod,
         0,
         {.viewers = 300, .bytes = std::size_t{1} << 20},
         1,
         "更新失败：排行数据超出上限（300名观众或1 MiB），已停止读取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServeGifts({});
        // The day's first page shows one page in the last case, so that its plain page is read
        // for its rows.
        const int pages = c.pagesAskedAtMost == 1 ? 1 : kPages;
        site_.AddFault({.pathPrefix = "/room/my/profit",
                        .giftRows = kRows,
                        .giftViewers = c.viewers,
                        .giftPages = pages});
        UsePagesInFlight(static_cast<int>(kInFlight));
        rankings_->Updates().SetUpdateBudget(c.budget);
        ShowEarlierRanking(c.period);
        RunUpdate(c.period);
        EXPECT_EQ(StatusText(), A(c.status));
        const std::vector<std::string> targets = ProfitTargets();
        const auto numbered = static_cast<std::size_t>(std::count_if(
            targets.begin(), targets.end(),
            [](const std::string& target) { return target.find("&page=") != std::string::npos; }));
        EXPECT_LE(numbered, c.pagesAskedAtMost + (c.period.pagePlan == PagePlan::kNumbered));
        if (c.viewers == 0) {
            EXPECT_EQ(ListRows(c.period.page.shownList), EarlierRanking());
            EXPECT_TRUE(ListRows(c.period.page.workList).empty());
            continue;
        }
        // Every viewer sent the same number of gifts.
        const Rows work = ListRows(c.period.page.workList);
        EXPECT_EQ(GiftsIn(work), static_cast<int>(kRows) * kPages);
        EXPECT_EQ(work.size(), c.viewers + static_cast<std::size_t>(c.period.mergeSeed));
        EXPECT_EQ(work.front()[2], std::to_string(kRows * kPages / c.viewers * 100));
    }
}

// Every numbered page busy on every try, asking for a second's wait: the update's retries wait
// no longer than its bound in all, and the pages whose wait no longer fits fail at once.
TEST_F(RankingSiteTest, ABusySiteHoldsAnUpdateNoLongerThanItsRetryBound) {
    ServeGifts(ManyGifts(400));  // twenty pages
    site_.AddFault({.pathPrefix = ProfitTarget(2, 1), .times = 1});
    site_.AddFault(
        {.pathPrefix = ProfitTarget(2, 0), .status = 503, .headers = {{"Retry-After", "1"}}});
    UsePagesInFlight(4);
    rankings_->Updates().SetRetryWaits(std::chrono::milliseconds(2500));
    const auto start = std::chrono::steady_clock::now();
    RunUpdate(kWeekPeriod);
    // Two waits of a second fit in the bound; without it each page would be tried four times,
    // fifteen seconds of waits four at a time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(ProfitTargets().size(), 1u + 20u + 2u);
    EXPECT_EQ(StatusText(), A("更新失败：网站返回错误（HTTP 503）"));
}

}  // namespace
}  // namespace roomdesk::testing
