// The whole room flow through the in-memory window and the controller with its features,
// against the stand-in site: log in, update the week from its popup menu, grant the second
// viewer, check the roster, remove that administrator; the audit trail that the grants and
// removals leave beside the settings file; and what the flows publish to the room's state: each
// way a ranking finishes (menu, timer, finish button) and each roster check that ends with a
// roster publishes exactly one value, with the range the site was asked for and the rows the
// window shows, and a failed or logged-out flow publishes none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audit/audit_log.h"
#include "form/main_window_layout.h"
#include "history/history_store.h"
#include "period/period_days.h"
#include "ranking/rank_period.h"
#include "room/room_state.h"
#include "shell/main_controller.h"
#include "shell/room_features.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;

// Polls every 10 ms for up to 20 seconds, then checks once more after the deadline, so a condition
// that turns true just as time runs out still passes. Flows run on worker threads, so the tests
// wait for their results through this.
bool Eventually(const std::function<bool()>& done) {
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        if (done()) return true;
    }
    return done();
}

class RoomFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllowTransfers();
        ClearCookieStore();
        site_.SetToday(today_);
        site_.Start();
        // The sleeper does nothing, so any pause the window asks for returns at once.
        window_.SetSleeper([](std::chrono::milliseconds) {});
        // Both the config and the files the tests read later (audit.jsonl, history.sqlite) sit in
        // the directory of settings_, which TearDown removes.
        const ShellConfig config{ProgramFilesIn(settings_.parent_path()), site_.BaseUrl()};
        // The int callback is ignored in these tests.
        controller_ = std::make_unique<MainController>(window_, config, [](int) {});
        AddRoomFeatures(*controller_, window_, config);
        controller_->OnMainWindowCreated();
    }
    void TearDown() override {
        // The history test has already destroyed and reset the controller, hence the null check.
        if (controller_) controller_->OnMainWindowDestroying();
        std::filesystem::remove_all(settings_.parent_path());
    }

    // Fills the three edit boxes with the account, its password and the captcha digits the site
    // reports, then clicks the button and requires the expected message. The ASSERTs only return
    // from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
    void LogIn() {
        window_.Edit(EditBoxId("编辑框1")).SetText("demo");
        window_.Edit(EditBoxId("编辑框2")).SetText("demo123");
        window_.Edit(EditBoxId("编辑框3")).SetText(site_.CaptchaDigits());
        ASSERT_TRUE(window_.Button(ButtonId("按钮4")).Click());
        ASSERT_EQ(LastMessage(), Utf8ToAnsi("登录成功"));
    }

    Text LastMessage() const {
        const auto messages = window_.Messages();
        // With no message shown yet, an empty Text is returned instead of reading back() of an
        // empty vector.
        return messages.empty() ? Text() : messages.back();
    }

    // Members are initialised in declaration order, so today_ must stay above site_, whose data is
    // built from it.
    const std::string today_ = TodayLocalDate();
    site::StandInSite site_{site::SiteData::TwelveViewers(today_)};
    // The process id keeps the directories of test processes that run at once apart.
    const std::filesystem::path settings_ = std::filesystem::temp_directory_path() /
                                            ("roomdesk-room-flow-" + std::to_string(::getpid())) /
                                            "settings.ini";
    MemoryWindow window_;
    std::unique_ptr<MainController> controller_;
};

TEST_F(RoomFlowTest, LogInRankTheWeekGrantCheckAndRemove) {
    LogIn();

    // The update runs on a worker, so the test waits for the status bar rather than checking the
    // list right after the click.
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框4"), "&更新排名"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条1")).GetText() == Utf8ToAnsi("更新完毕！");
    }));
    MemoryListView& week = window_.List(ListId("超级列表框4"));
    // The site has twelve viewers but the list shows ten. Totals fall by 100 per row: row 0 shows
    // 1200, row 9 shows 300.
    ASSERT_EQ(week.RowCount(), 10);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(week.Cell(row, 1), Utf8ToAnsi("观众" + std::to_string(row + 1))) << row;
        EXPECT_EQ(week.Cell(row, 2), NumberToText(100 * (12 - row))) << row;
    }
    EXPECT_EQ(week.Cell(0, 0), Utf8ToAnsi("第一名"));
    EXPECT_EQ(week.Cell(9, 0), Utf8ToAnsi("第十名"));

    // Row 1 is the second viewer, the one the roster check below looks for.
    week.Select(1);
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框4"), "&赐予房管"));
    EXPECT_EQ(LastMessage(), Utf8ToAnsi("谢主隆恩！！！"));

    MemoryListView& roster = window_.List(ListId("超级列表框9"));
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条2")).GetText() == Utf8ToAnsi("后宫检查完毕！");
    }));
    int granted = -1;
    for (int row = 0; row < roster.RowCount(); ++row) {
        if (roster.Cell(row, 1) == Utf8ToAnsi("观众2")) granted = row;
    }
    // Two rows: the administrator the site already had and the one just granted. Column 2 begins
    // with the grant's date, so its first ten characters equal today_.
    ASSERT_EQ(roster.RowCount(), 2);
    ASSERT_NE(granted, -1);
    EXPECT_EQ(roster.Cell(granted, 2).substr(0, 10), today_);

    roster.Select(granted);
    const Text uid = roster.Cell(granted, 0);
    // The removal is checked against the site's own data, since the roster list is not read again.
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));
    EXPECT_EQ(LastMessage(), Utf8ToAnsi("打入冷宫成功！请重新检查后宫！"));
    for (const auto& administrator : site_.Data().administrators) {
        EXPECT_NE(administrator.uid, uid);
    }
}

TEST_F(RoomFlowTest, GrantsAndRemovalsOfTheWindowGoToTheAuditTrail) {
    LogIn();
    // This is the month list, which the audit records as "from":"month". Its finished status has
    // no exclamation mark, unlike the week list's.
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框6"), "更&新排名"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条1")).GetText() == Utf8ToAnsi("更新完毕");
    }));
    // Row 2 is the third viewer. The second grant gets the site's verdict that this viewer is
    // already an administrator, and both grants are audited.
    window_.List(ListId("超级列表框6")).Select(2);
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框6"), "赐&予房管"));
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框6"), "赐&予房管"));
    EXPECT_EQ(LastMessage(), Utf8ToAnsi("尼妹！我已经是房管好不咯"));

    MemoryListView& roster = window_.List(ListId("超级列表框9"));
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条2")).GetText() == Utf8ToAnsi("后宫检查完毕！");
    }));
    ASSERT_EQ(roster.RowCount(), 2);
    roster.Select(0);
    // Every removal now gets HTTP 500, so the removal still leaves an entry, with failed true and
    // a null verdict.
    site_.AddFault({.pathPrefix = "/room/my/del_admin", .status = 500});
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));

    const auto entries = ReadAuditFile(settings_.parent_path() / "audit.jsonl");
    ASSERT_TRUE(entries);
    // Three entries: the two grants and the failed removal.
    ASSERT_EQ(entries->size(), 3u);
    const std::string expected[] = {
        R"({"action":"grant","nickname":"观众3","uid":null,"from":"month","failed":false,)"
        R"("verdict":"","message":"谢主隆恩！！！"})",
        R"({"action":"grant","nickname":"观众3","uid":null,"from":"month","failed":false,)"
        R"("verdict":"观众3已经是您房间的房管了","message":"尼妹！我已经是房管好不咯"})",
        R"({"action":"remove","nickname":null,"uid":")" + AnsiToUtf8(roster.Cell(0, 0)) +
            R"(","from":"roster","failed":true,"verdict":null,"message":"网站返回错误（HTTP 500）"})",
    };
    for (std::size_t i = 0; i < entries->size(); ++i) {
        // The time differs from run to run and is dropped. ordered_json keeps the key order, so
        // dump() compares the order of the keys as well.
        nlohmann::ordered_json entry = (*entries)[i];
        entry.erase("time");
        EXPECT_EQ(entry.dump(), expected[i]);
    }
}

// The same window, with a listener of the room's state that keeps every value published.
class RoomStateFlowTest : public RoomFlowTest {
protected:
    // Listeners may be called from worker threads, so each push and each read of the kept values
    // holds mutex_. The subscriptions are kept in members for as long as the fixture lives.
    void SetUp() override {
        RoomFlowTest::SetUp();
        rankingsTold_ = controller_->Room().OnRanking([this](const FinishedRanking& ranking) {
            const std::lock_guard lock(mutex_);
            rankings_.push_back(ranking);
        });
        rostersTold_ = controller_->Room().OnRoster([this](const CheckedRoster& roster) {
            const std::lock_guard lock(mutex_);
            rosters_.push_back(roster);
        });
    }

    void WaitForWorkers() {
        // The flows publish from their workers, so the published values are only read once no
        // worker is running.
        ASSERT_TRUE(Eventually([&] { return !window_.Workers().AnyRunning(); }));
    }
    void ChooseAndWait(ListId list, std::string_view item) {
        ASSERT_TRUE(window_.ChoosePopupItem(list, item));
        WaitForWorkers();
    }
    // Returns a copy taken under the lock, so the caller can use it while workers still publish.
    std::vector<FinishedRanking> Rankings() {
        const std::lock_guard lock(mutex_);
        return rankings_;
    }
    std::vector<CheckedRoster> Rosters() {
        const std::lock_guard lock(mutex_);
        return rosters_;
    }
    // The twelve viewers of the site, as the room's state holds them: 观众1 with 1200 first.
    static std::vector<RankedViewer> TwelveViewers() {
        std::vector<RankedViewer> viewers;
        viewers.reserve(12);
        // Rank i+1 with total 1200 - 100*i: index 0 gets 1200 and index 11 gets 100, adding up to
        // 7800.
        for (int i = 0; i < 12; ++i) {
            viewers.push_back(
                {i + 1, Utf8ToAnsi("观众" + std::to_string(i + 1)), NumberToText(1200 - 100 * i)});
        }
        return viewers;
    }
    // The first ten viewers are those the shown list holds, in its order.
    void ExpectShown(const RankPeriod& period, const FinishedRanking& ranking) {
        // Compares columns 1 and 2 of the ten rows the period's list shows with the ranking's
        // first ten viewers.
        const std::vector<ListView::Row> shown = window_.List(period.page.shownList).Rows();
        ASSERT_EQ(shown.size(), 10u);
        ASSERT_GE(ranking.viewers.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(shown[i][1], ranking.viewers[i].nickname) << i;
            EXPECT_EQ(shown[i][2], ranking.viewers[i].total) << i;
        }
    }

private:
    std::mutex mutex_;
    std::vector<FinishedRanking> rankings_;
    std::vector<CheckedRoster> rosters_;
    Subscription rankingsTold_;
    Subscription rostersTold_;
};

TEST_F(RoomStateFlowTest, EachWayARankingFinishesPublishesItOnce) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Each finishedAt must fall between this moment and the time of the check.
    const auto before = std::chrono::system_clock::now();

    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kWeekPeriod.page.shownList, "&更新排名"));
    ASSERT_EQ(Rankings().size(), 1u);

    // The timer ranks the period chosen in the combo box, here the month, once the refresh switch
    // is on.
    window_.Combo(kPeriodBox).SelectByText(Utf8ToAnsi("当月排名"));
    ASSERT_TRUE(window_.Check(kRefreshSwitch).Click());
    ASSERT_TRUE(window_.Clock(kRefreshTimer).Fire());
    WaitForWorkers();
    ASSERT_EQ(Rankings().size(), 2u);

    // The finish button ranks the week's work list again, as the update left it.
    ASSERT_TRUE(window_.Button(kWeekPeriod.page.finishButton).Click());
    // Before any update of the day, its finish button ranks an empty work list: no range, and
    // nothing read from the site, so not complete.
    ASSERT_TRUE(window_.Button(kDayPeriod.page.finishButton).Click());

    const std::vector<FinishedRanking> told = Rankings();
    ASSERT_EQ(told.size(), 4u);
    struct Expected {
        const RankPeriod& period;
        RankStart start;
        bool viewers;  // the twelve viewers; else none
        bool complete;
    };
    const Expected expected[] = {
        {kWeekPeriod, RankStart::kMenu, true, true},
        {kMonthPeriod, RankStart::kTimer, true, true},
        {kWeekPeriod, RankStart::kFinishButton, true, true},
        {kDayPeriod, RankStart::kFinishButton, false, false},
    };
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE(i);
        const FinishedRanking& ranking = told[i];
        // Periods are compared by address, so each ranking must point at the same RankPeriod
        // constant.
        EXPECT_EQ(ranking.period, &expected[i].period);
        EXPECT_EQ(ranking.startedBy, expected[i].start);
        EXPECT_EQ(ranking.complete, expected[i].complete);
        EXPECT_GE(ranking.finishedAt, before);
        EXPECT_LE(ranking.finishedAt, std::chrono::system_clock::now());
        if (expected[i].viewers) {
            EXPECT_EQ(ranking.range, PeriodDays(*ranking.period, today_));
            EXPECT_EQ(ranking.viewers, TwelveViewers());
        } else {
            // A default DateRange stands for "no range".
            EXPECT_EQ(ranking.range, DateRange{});
            EXPECT_TRUE(ranking.viewers.empty());
        }
    }
    ExpectShown(kWeekPeriod, told[2]);
    ExpectShown(kMonthPeriod, told[1]);
    // The last of each period is kept.
    EXPECT_EQ(controller_->Room().Ranking(kWeekPeriod)->startedBy, RankStart::kFinishButton);
    EXPECT_EQ(controller_->Room().Ranking(kMonthPeriod)->startedBy, RankStart::kTimer);
    EXPECT_FALSE(controller_->Room().Ranking(kQuarterPeriod));
}

TEST_F(RoomStateFlowTest, AnUpdateThatMissedPagesPublishesAnIncompleteRanking) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Only page 3 of the listing with these parameters answers 500. The update still publishes,
    // with the range it asked for and ten rows shown.
    site_.AddFault(
        {.pathPrefix = "/room/my/profit?time1=" + today_ + "&time2=" + today_ + "&seltype=4&page=3",
         .status = 500});
    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kQuarterPeriod.page.shownList, "更新&排名"));
    const std::vector<FinishedRanking> told = Rankings();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].complete);
    EXPECT_EQ(told[0].range, PeriodDays(kQuarterPeriod, today_));
    ExpectShown(kQuarterPeriod, told[0]);

    // The finish button ranks what that update listed: still incomplete.
    ASSERT_TRUE(window_.Button(kQuarterPeriod.page.finishButton).Click());
    ASSERT_EQ(Rankings().size(), 2u);
    EXPECT_FALSE(Rankings()[1].complete);
}

TEST_F(RoomStateFlowTest, AFailedOrLoggedOutFlowPublishesNothing) {
    struct Case {
        const char* what;
        bool logIn;
        std::string faultPrefix;  // answered with HTTP 500; empty: none
    };
    // Both cases run one after the other on the same fixture. The first stays logged out, then the
    // second logs in and makes every path under /room/my/ answer 500.
    const Case cases[] = {
        {"logged out", false, ""},
        {"the site fails", true, "/room/my/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.logIn) {
            ASSERT_NO_FATAL_FAILURE(LogIn());
        }
        // An empty faultPrefix adds no fault.
        if (!c.faultPrefix.empty()) site_.AddFault({.pathPrefix = c.faultPrefix, .status = 500});
        for (const RankPeriod& period : kRankPeriods) {
            ASSERT_NO_FATAL_FAILURE(
                ChooseAndWait(period.page.shownList, period.page.updateItem.text));
        }
        ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kRosterList, "检查后宫"));
        // Each case ends with every period updated and the roster checked, and still nothing is
        // published.
        EXPECT_TRUE(window_.Status(kRankStatusBar).GetText().starts_with(Utf8ToAnsi("更新失败：")));
        EXPECT_NE(window_.Status(kRosterStatus).GetText(), Utf8ToAnsi("后宫检查完毕！"));
        EXPECT_TRUE(Rankings().empty());
        EXPECT_TRUE(Rosters().empty());
    }
}

TEST_F(RoomStateFlowTest, ARosterCheckPublishesItsRosterCompleteOrNot) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kRosterList, "检查后宫"));
    // The pager of the first read claims a second page, which fails.
    site_.AddFault(
        {.pathPrefix = "/room/my/room_admin?page=1", .times = 1, .body = "<td>共 2 页</td>"});
    site_.AddFault({.pathPrefix = "/room/my/room_admin?page=2", .status = 500});
    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kRosterList, "检查后宫"));

    const std::vector<CheckedRoster> told = Rosters();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].complete);
    EXPECT_FALSE(told[1].complete);
    for (const CheckedRoster& roster : told) {
        EXPECT_EQ(roster.administrators,
                  (std::vector<Administrator>{{"7", Utf8ToAnsi("老房管"), "2016-05-06 07:08:09"}}));
    }
    // The room keeps the last roster published, the incomplete one.
    EXPECT_FALSE(controller_->Room().Roster()->complete);
    EXPECT_TRUE(Rankings().empty());
}

// The window keeps what it finished in the history beside its settings, under the account that
// logged in, each value once, and all of it by the time it is gone.
TEST_F(RoomStateFlowTest, TheWindowKeepsItsRankingsAndRostersInTheHistory) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kWeekPeriod.page.shownList, "&更新排名"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kWeekPeriod.page.shownList, "&更新排名"));
    ASSERT_NO_FATAL_FAILURE(ChooseAndWait(kRosterList, "检查后宫"));
    // Destroying the window and dropping the controller comes before reading the history, so
    // everything the window finished is already stored.
    controller_->OnMainWindowDestroying();
    controller_.reset();

    HistoryStore history(settings_.parent_path() / "history.sqlite");
    // One recorded range for the account: the two week updates share a range.
    const std::vector<RecordedRange> ranges = history.Ranges("demo", "");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].period, "week");
    EXPECT_EQ(ranges[0].rankings, 1);  // the second update changed nothing
    // The ranking is looked up by account, period and the first day of the week's range.
    const std::optional<RankingRecord> week =
        history.LastRanking("demo", "week", PeriodDays(kWeekPeriod, today_)->first);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->startedBy, "menu");
    EXPECT_EQ(week->viewers, 12);
    // 7800 is the sum of the twelve totals, 1200 down to 100.
    EXPECT_EQ(week->sum, 7800);
    ASSERT_EQ(week->top.size(), 12u);
    EXPECT_EQ(week->top[0], (HistoryViewer{1, "观众1", 1200}));
    // The roster comes from the check that completed.
    const std::optional<RosterRecord> roster = history.LastCompleteRoster("demo");
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->administrators,
              (std::vector<HistoryAdministrator>{{"7", "老房管", "2016-05-06 07:08:09"}}));
    EXPECT_TRUE(history.TakeNotices().empty());
}

}  // namespace
}  // namespace roomdesk
