// Ranking updates that meet the site's logged-out answer, in each of its forms, at each step of
// each period's plan: the update stops there, asks for nothing more and keeps the ranking shown.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ranking/rank_update.h"
#include "ranking_site_fixture.h"
#include "text/encoding.h"
#include "web/web_request.h"

namespace roomdesk::testing {
namespace {

constexpr char kPlain[] = "/room/my/profit";

std::string PagerOnly(int pages) {
    return "<html><body><span>共 " + std::to_string(pages) + " 页</span></body></html>";
}

struct Form {
    const char* name;
    site::LoggedOutForm form;
};
constexpr Form kForms[] = {
    {"login page", site::LoggedOutForm::kLoginPage},
    {"redirect", site::LoggedOutForm::kRedirect},
    {"401", site::LoggedOutForm::kUnauthorized},
    {"403", site::LoggedOutForm::kForbidden},
};

class LoggedOutUpdateTest : public RankingSiteTest {
protected:
    void ExpectStoppedAndKept(const RankPeriod& period) {
        EXPECT_EQ(StatusText(), Utf8ToAnsi("更新失败：登录已失效，请重新登录"));
        EXPECT_EQ(ListRows(period.page.shownList), EarlierRanking());
    }
    void TickOn(const char* periodItem) {
        window_.Combo(ComboBoxId("组合框3")).SelectByText(Utf8ToAnsi(periodItem));
        MemoryCheckBox& timerSwitch = window_.Check(CheckBoxId("选择框1"));
        if (!timerSwitch.IsChecked()) {
            ASSERT_TRUE(timerSwitch.Click());
        }
        ASSERT_TRUE(window_.Clock(TimerId("时钟1")).Fire());
        WaitForWorkers();
    }
};

// Hand-made pages are served whether or not the visitor is logged in, so they carry a plan up
// to the step where the ended session first shows.
TEST_F(LoggedOutUpdateTest, EveryPlanStopsAtTheAnswerAndKeepsTheShownRanking) {
    struct Case {
        const char* what;
        const RankPeriod& period;
        std::vector<std::pair<std::string, std::string>> pages;  // hand-made: target, body
        std::vector<std::string> expected;
        bool tick = false;
    };
    const std::vector<Case> cases = {
        {"day, the first page", kDayPeriod, {}, {ProfitTarget(1, 0)}},
        {"day, the plain page read for its rows",
         kDayPeriod,
         {{ProfitTarget(1, 0), PagerOnly(1)}},
         {ProfitTarget(1, 0), kPlain}},
        {"day, the plain page read for its count",
         kDayPeriod,
         {{ProfitTarget(1, 0), PagerOnly(3)}},
         {ProfitTarget(1, 0), kPlain}},
        {"day, a numbered page",
         kDayPeriod,
         {{ProfitTarget(1, 0), PagerOnly(3)}, {kPlain, PagerOnly(3)}},
         {ProfitTarget(1, 0), kPlain, ProfitTarget(1, 1)}},
        {"week, the count", kWeekPeriod, {}, {ProfitTarget(2, 1)}},
        {"month, the count", kMonthPeriod, {}, {ProfitTarget(3, 1)}},
        {"quarter, the count", kQuarterPeriod, {}, {ProfitTarget(4, 1)}},
        {"week, page 2 of 3",
         kWeekPeriod,
         {{ProfitTarget(2, 1), PagerOnly(3)}},
         {ProfitTarget(2, 1), ProfitTarget(2, 1), ProfitTarget(2, 2)}},
        {"quarter, page 2 of 3",
         kQuarterPeriod,
         {{ProfitTarget(4, 1), PagerOnly(3)}},
         {ProfitTarget(4, 1), ProfitTarget(4, 1), ProfitTarget(4, 2)}},
        {"a tick on the week", kWeekPeriod, {}, {ProfitTarget(2, 1)}, true},
        {"a tick on the day, the plain page",
         kDayPeriod,
         {{ProfitTarget(1, 0), PagerOnly(1)}},
         {ProfitTarget(1, 0), kPlain},
         true},
    };
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.what);
            ServeGifts(ManyGifts(45));
            for (const auto& [target, body] : c.pages) site_.SetPage(target, body);
            site_.SetLoggedOutForm(form.form);
            site_.EndAllSessions();
            ShowEarlierRanking(c.period);

            if (c.tick) {
                TickOn(c.period.seltype == 1 ? "当天排名" : "当周排名");
            } else {
                RunUpdate(c.period);
            }

            ExpectStoppedAndKept(c.period);
            EXPECT_EQ(ProfitTargets(), c.expected);
        }
    }
}

// Pages asked for together: the answer on page 2 aborts page 3, which would take half a minute,
// and no page after those already asked for is asked for. Pages 4 on answer a little late, so
// that page 2's answer comes before any of them could make room for another page.
TEST_F(LoggedOutUpdateTest, TheAnswerAbortsThePagesInFlight) {
    UsePagesInFlight(4);
    ServeGifts(ManyGifts(45));
    site_.SetPage(ProfitTarget(2, 1), PagerOnly(8));
    site_.AddFault({.pathPrefix = ProfitTarget(2, 3), .delayMs = 30000});
    for (int page = 4; page <= 8; ++page) {
        site_.AddFault({.pathPrefix = ProfitTarget(2, page), .delayMs = 300});
    }
    site_.EndAllSessions();
    ShowEarlierRanking(kWeekPeriod);

    const auto start = std::chrono::steady_clock::now();
    RunUpdate(kWeekPeriod);
    const auto took = std::chrono::steady_clock::now() - start;

    ExpectStoppedAndKept(kWeekPeriod);
    EXPECT_LT(took, std::chrono::seconds(5));
    // Page 5 may have taken page 1's place before page 2 answered; nothing later.
    for (const std::string& target : ProfitTargets()) {
        for (int late = 6; late <= 8; ++late) EXPECT_NE(target, ProfitTarget(2, late));
    }
}

// After a new login the same update lists the site's gifts again.
TEST_F(LoggedOutUpdateTest, ANewLoginUpdatesAgain) {
    ServeGifts(ManyGifts(5));
    site_.EndAllSessions();
    ShowEarlierRanking(kWeekPeriod);
    RunUpdate(kWeekPeriod);
    ExpectStoppedAndKept(kWeekPeriod);

    const WebResponse captcha = WebRequest(site_.BaseUrl() + "/member/login/captcha?_t=0.1");
    ASSERT_TRUE(captcha.Answered());
    ASSERT_TRUE(WebRequest(site_.BaseUrl() + "/member/login/ajax", kPost,
                           "username=demo&password=demo123&captcha_word=" + site_.CaptchaDigits())
                    .Answered());
    RunUpdate(kWeekPeriod);
    EXPECT_EQ(StatusText(), Utf8ToAnsi("更新完毕！"));
    EXPECT_NE(ListRows(kWeekPeriod.page.shownList), EarlierRanking());
}

}  // namespace
}  // namespace roomdesk::testing
