// The roster check, the grant and the removal called with the uid or the nickname directly, as
// the command line calls them: how each ends against the stand-in site, what it records, and
// that it shows nothing itself.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "admin/admin_removal.h"
#include "admin/grant_admin.h"
#include "admin/roster_check.h"
#include "admin_test_support.h"
#include "site/site_pages.h"
#include "site/site_state.h"

namespace roomdesk::testing {
namespace {

// Fault prefixes append a page number to this target, so "page=2" matches only the second roster
// page's request.
const std::string kPage = "/room/my/room_admin?page=";

// Builds the expected roster rows for inclusive ranges of administrator numbers, in order; {{1,
// 20}, {41, 45}} gives 20 + 5 = 25 rows, with page 2's rows 21..40 missing.
std::vector<ListView::Row> AdminRows(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<ListView::Row> rows;
    for (auto [first, last] : ranges) {
        for (int i = first; i <= last; ++i) {
            // Nicknames go through Ansi because the rows hold the converted text, not the UTF-8
            // literal.
            rows.push_back({AdminUid(i), Ansi(AdminNickname(i)), AdminDate(i)});
        }
    }
    return rows;
}

// How an exchange is expected to have failed; none when it did not.
struct Failure {
    WebFailure kind;
    std::optional<int> httpStatus;
    const char* message;
};

// Checks that a failure happened exactly when one is expected, and that it has the expected kind,
// HTTP status and converted message.
void ExpectFailure(const std::optional<ExchangeFailure>& actual,
                   const std::optional<Failure>& expected) {
    // ASSERT rather than EXPECT, so a missing or unexpected failure ends the check before `actual`
    // or `expected` is dereferenced below.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!expected) return;
    EXPECT_EQ(actual->kind, expected->kind);
    EXPECT_EQ(actual->httpStatus, expected->httpStatus);
    EXPECT_EQ(actual->message, Ansi(expected->message));
}

// How the site is to behave for one case.
struct SiteSetup {
    // When set, the site misbehaves only for requests whose path starts with the fault's prefix.
    std::optional<site::Fault> fault = std::nullopt;
    // False sends the flow to an address where nothing answers, so it fails with no connection.
    bool reachable = true;
    bool loggedOut = false;  // every session ended; the site answers in each of its forms
    // A hand-made body is served for its target even after the sessions end; "logged out at page
    // 2" uses this to let page 1 through.
    std::vector<std::pair<std::string, std::string>> pages = {};  // hand-made: target, body
};

class AdminOutcomeTest : public AdminTest {
protected:
    // The site's logged-out forms a case runs with: every one when it is logged out, otherwise
    // one, which goes unused.
    static std::vector<site::LoggedOutFormName> FormsFor(const SiteSetup& setup) {
        // A case that stays logged in runs once; the form passed to Prepare then has no effect
        // because the sessions are never ended.
        if (!setup.loggedOut) return {site::kLoggedOutForms[0]};
        return {std::begin(site::kLoggedOutForms), std::end(site::kLoggedOutForms)};
    }

    // Applies `setup`, logged out in `form`, and gives the address to call the flow with.
    std::string Prepare(const SiteSetup& setup, site::LoggedOutForm form) {
        site_.SetData(AdminRoom(45));
        site_.ClearFaults();
        site_.ClearPages();
        for (const auto& [target, body] : setup.pages) site_.SetPage(target, body);
        if (setup.fault) site_.AddFault(*setup.fault);
        if (setup.loggedOut) {
            // The form is set before the sessions end, so the site answers logged-out requests in
            // that form.
            site_.SetLoggedOutForm(form);
            site_.EndAllSessions();
        }
        // Requests are cleared last, so Requests() and Targets() show only what the flow itself
        // sent.
        site_.ClearRequests();
        // Recorded so that Finish can tell whether the flow added any message to the window.
        messagesBefore_ = window_.Messages().size();
        return setup.reachable ? site_.BaseUrl() : site::ClosedSiteAddress();
    }
    // Logs in again after a case that ended the sessions, and checks that the flow showed
    // nothing.
    void Finish(const SiteSetup& setup) {
        // The flows return their outcome and show nothing; any new window message fails the case.
        EXPECT_EQ(window_.Messages().size(), messagesBefore_);
        // Ended sessions would otherwise leave the next case logged out.
        if (setup.loggedOut) LogIn();
    }

    std::size_t messagesBefore_ = 0;
};

TEST_F(AdminOutcomeTest, ARosterCheckEndsCompleteIncompleteFailedLoggedOutOrStopped) {
    // With 45 administrators and 20 rows per page, page 1 holds rows 1..20, page 2 rows 21..40 and
    // page 3 rows 41..45.
    const std::string firstPage = site::RosterPage(AdminRoom(45).administrators, 1);
    struct Case {
        const char* what;
        SiteSetup setup;
        bool stopped;
        RosterEnd end;
        std::vector<ListView::Row> rows;
        int pagesFailed;
        std::optional<Failure> failure;
        // Checked against RosterEndText only when set; a stopped check has no text to compare.
        const char* endText;  // the status text the window shows for it; none when stopped
    } const cases[] = {
        {"every page read",
         {},
         false,
         RosterEnd::kComplete,
         AdminRows({{1, 45}}),
         0,
         std::nullopt,
         "后宫检查完毕！"},
        {"page 2 fails",
         {.fault = site::Fault{.pathPrefix = kPage + "2", .status = 502}},
         false,
         RosterEnd::kIncomplete,
         AdminRows({{1, 20}, {41, 45}}),
         1,
         Failure{WebFailure::kNone, 502, "网站返回错误（HTTP 502）"},
         "后宫检查完毕，但有1页读取失败：网站返回错误（HTTP 502）"},
        {"page 3 cut off",
         {.fault = site::Fault{.pathPrefix = kPage + "3", .dropMidBody = true}},
         false,
         RosterEnd::kIncomplete,
         AdminRows({{1, 40}}),
         1,
         Failure{WebFailure::kDropped, 200, "与网站的连接中断"},
         "后宫检查完毕，但有1页读取失败：与网站的连接中断"},
        {"the count fails",
         {.fault = site::Fault{.pathPrefix = kPage + "1", .status = 500, .times = 1}},
         false,
         RosterEnd::kFailed,
         {},
         0,
         Failure{WebFailure::kNone, 500, "网站返回错误（HTTP 500）"},
         "网站返回错误（HTTP 500）"},
        {"the site cannot be reached",
         {.reachable = false},
         false,
         RosterEnd::kFailed,
         {},
         0,
         Failure{WebFailure::kNoConnection, std::nullopt, "无法连接网站"},
         "无法连接网站"},
        {"logged out at the count",
         {.loggedOut = true},
         false,
         RosterEnd::kLoggedOut,
         {},
         0,
         std::nullopt,
         "检查失败：登录已失效，请重新登录"},
        {"logged out at page 2",
         {.loggedOut = true, .pages = {{kPage + "1", firstPage}}},
         false,
         RosterEnd::kLoggedOut,
         AdminRows({{1, 20}}),
         0,
         std::nullopt,
         "检查失败：登录已失效，请重新登录"},
        {"stopped", {}, true, RosterEnd::kStopped, {}, 0, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        for (const site::LoggedOutFormName& form : FormsFor(c.setup)) {
            SCOPED_TRACE(std::string(c.what) + ", logged out as " + form.name);
            const std::string base = Prepare(c.setup, form.form);
            std::stop_source stop;
            // Stop is requested before the call, so the check must end kStopped without sending a
            // single request.
            if (c.stopped) stop.request_stop();
            // Collects each batch of rows as the check hands it over, page by page.
            std::vector<std::vector<ListView::Row>> handed;

            // The second argument gives each page one try, so a faulty page fails at once instead
            // of being retried.
            const RosterOutcome outcome = CheckRoster(
                base, 1, stop.get_token(),
                [&](std::vector<ListView::Row> rows) { handed.push_back(std::move(rows)); });

            // In "page 3 cut off", pages 1 and 2 give rows 1..40, the dropped body fails page 3,
            // and the end is kIncomplete with one page failed.
            EXPECT_EQ(outcome.end, c.end);
            EXPECT_EQ(outcome.rows, c.rows);
            EXPECT_EQ(outcome.pages.failed, c.pagesFailed);
            ExpectFailure(outcome.failure, c.failure);
            if (c.endText) {
                EXPECT_EQ(RosterEndText(outcome), Ansi(c.endText));
            }
            // Each page that came was handed over on its own, its rows as the outcome holds them.
            std::vector<ListView::Row> joined;
            // Joining the batches must rebuild exactly the rows the outcome holds, so rows are
            // neither lost nor handed over twice.
            for (const auto& page : handed) joined.insert(joined.end(), page.begin(), page.end());
            EXPECT_EQ(joined, c.rows);
            if (c.end == RosterEnd::kComplete) {
                // A complete check of 45 rows hands over three batches, 20, 20 and 5 rows.
                EXPECT_EQ(handed.size(), 3u);
            }
            if (c.stopped) {
                // Confirms that an early stop reaches the site with no request at all.
                EXPECT_TRUE(site_.Requests().empty());
            }
            Finish(c.setup);
        }
    }
}

// Every roster page busy on every try, asking for a second's wait: the check's retries wait no
// longer than its bound in all, and the pages whose wait no longer fits fail at once.
TEST_F(AdminOutcomeTest, ABusySiteHoldsARosterCheckNoLongerThanItsRetryBound) {
    SiteSetup setup;
    const std::string base = Prepare(setup, site::kLoggedOutForms[0].form);
    site_.AddFault({.pathPrefix = kPage + "1", .times = 1});
    site_.AddFault({.pathPrefix = kPage, .status = 503, .headers = {{"Retry-After", "1"}}});
    const auto start = std::chrono::steady_clock::now();
    // Four tries per page, no stop token, no row callback and a 1500 ms bound on all retry waits
    // together.
    const RosterOutcome outcome = CheckRoster(base, 4, {}, {}, std::chrono::milliseconds(1500));
    // One wait of a second fits; without the bound each of the three pages would be tried four
    // times.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Five targets: the count's read, one try at each of the three pages, and the single retry
    // whose one-second wait fits within 1500 ms.
    EXPECT_EQ(Targets().size(), 1u + 3u + 1u);
    EXPECT_EQ(outcome.end, RosterEnd::kIncomplete);
    // After the one wait the bound has no room for another second, so all three pages end failed.
    EXPECT_EQ(outcome.pages.failed, 3);
}

TEST_F(AdminOutcomeTest, AGrantEndsInTheSitesVerdictOrHowItFailed) {
    struct Case {
        const char* what;
        std::string nickname;
        SiteSetup setup;
        AdminEnd end;
        std::optional<std::string> verdict;  // the site's reply as read; none without one
        std::optional<Failure> failure;
        const char* message;
        bool granted;
    } const cases[] = {
        {"granted", "小明", {}, AdminEnd::kGranted, "", std::nullopt, "谢主隆恩！！！", true},
        {"already an administrator",
         AdminNickname(1),
         {},
         AdminEnd::kAlreadyAdmin,
         AdminNickname(1) + "已经是您房间的房管了",
         std::nullopt,
         "尼妹！我已经是房管好不咯",
         false},
        {"an unknown member",
         "ghost",
         {},
         AdminEnd::kUnknownMember,
         "没有找到该会员",
         std::nullopt,
         "赐予失败！此人名字可能有特殊符号！",
         false},
        {"an empty account",
         "",
         {},
         AdminEnd::kEmptyAccount,
         "账号不能为空",
         std::nullopt,
         "你要赐予谁房管？选一个撒！",
         false},
        {"a reply no rule knows",
         "ab",
         {.pages = {{"/room/my/add_admin", "非法请求"}}},
         AdminEnd::kUnknownReply,
         "非法请求",
         std::nullopt,
         "",
         false},
        {"the grant form fails",
         "ab",
         {.fault = site::Fault{.pathPrefix = "/room/my/add_admin", .status = 500}},
         AdminEnd::kFailed,
         std::nullopt,
         Failure{WebFailure::kNone, 500, "网站返回错误（HTTP 500）"},
         "网站返回错误（HTTP 500）",
         false},
        {"the site cannot be reached",
         "ab",
         {.reachable = false},
         AdminEnd::kFailed,
         std::nullopt,
         Failure{WebFailure::kNoConnection, std::nullopt, "无法连接网站"},
         "无法连接网站",
         false},
        {"logged out",
         "ab",
         {.loggedOut = true},
         AdminEnd::kLoggedOut,
         std::nullopt,
         std::nullopt,
         "登录已失效，请重新登录",
         false},
    };
    for (const Case& c : cases) {
        for (const site::LoggedOutFormName& form : FormsFor(c.setup)) {
            SCOPED_TRACE(std::string(c.what) + ", logged out as " + form.name);
            // Grants are sent with "elsewhere" as the source, and the attempt must carry it
            // through unchanged.
            const std::string base = Prepare(c.setup, form.form);
            std::vector<AdminAttempt> recorded;

            const AdminAttempt attempt =
                GrantAdminTo(base, "elsewhere", Ansi(c.nickname),
                             [&](const AdminAttempt& sent) { recorded.push_back(sent); });

            EXPECT_EQ(attempt.end, c.end);
            EXPECT_EQ(attempt.action, AdminAction::kGrant);
            EXPECT_EQ(attempt.from, "elsewhere");
            EXPECT_EQ(attempt.subject, Ansi(c.nickname));
            // Only a failed exchange or a lost login counts as failed; the site's refusals, such
            // as kAlreadyAdmin or kUnknownReply, do not.
            EXPECT_EQ(attempt.failed, c.end == AdminEnd::kFailed || c.end == AdminEnd::kLoggedOut);
            EXPECT_EQ(attempt.loggedOut, c.end == AdminEnd::kLoggedOut);
            if (c.verdict) {
                // Holds the site's reply as read, in converted form, whenever the site answered at
                // all.
                EXPECT_EQ(attempt.verdict, Ansi(*c.verdict));
            } else {
                EXPECT_EQ(attempt.verdict, std::nullopt);
            }
            ExpectFailure(attempt.failure, c.failure);
            EXPECT_EQ(attempt.message, Ansi(c.message));
            // The record callback runs exactly once per attempt and gets the same end and message
            // that is returned.
            ASSERT_EQ(recorded.size(), 1u);
            EXPECT_EQ(recorded[0].end, attempt.end);
            EXPECT_EQ(recorded[0].message, attempt.message);
            // Only a successful grant adds a member, taking the site from 45 administrators to 46.
            EXPECT_EQ(site_.Data().administrators.size(), c.granted ? 46u : 45u);
            Finish(c.setup);
        }
    }
}

TEST_F(AdminOutcomeTest, ARemovalEndsRemovedOnceTheSiteAnsweredOrSaysHowItFailed) {
    struct Case {
        const char* what;
        SiteSetup setup;
        AdminEnd end;
        std::optional<Failure> failure;
        const char* message;
        std::size_t administrators;  // left on the site
    } const cases[] = {
        {"removed", {}, AdminEnd::kRemoved, std::nullopt, "打入冷宫成功！请重新检查后宫！", 44},
        {"an error status",
         {.fault = site::Fault{.pathPrefix = "/room/my/del_admin", .status = 503}},
         AdminEnd::kFailed,
         Failure{WebFailure::kNone, 503, "网站返回错误（HTTP 503）"},
         "网站返回错误（HTTP 503）",
         45},
        {"the site cannot be reached",
         {.reachable = false},
         AdminEnd::kFailed,
         Failure{WebFailure::kNoConnection, std::nullopt, "无法连接网站"},
         "无法连接网站",
         45},
        {"logged out",
         {.loggedOut = true},
         AdminEnd::kLoggedOut,
         std::nullopt,
         "登录已失效，请重新登录",
         45},
    };
    for (const Case& c : cases) {
        for (const site::LoggedOutFormName& form : FormsFor(c.setup)) {
            SCOPED_TRACE(std::string(c.what) + ", logged out as " + form.name);
            const std::string base = Prepare(c.setup, form.form);
            std::vector<AdminAttempt> recorded;

            const AdminAttempt attempt =
                RemoveAdminUid(base, "elsewhere", AdminUid(3),
                               [&](const AdminAttempt& sent) { recorded.push_back(sent); });

            EXPECT_EQ(attempt.end, c.end);
            EXPECT_EQ(attempt.action, AdminAction::kRemove);
            EXPECT_EQ(attempt.from, "elsewhere");
            EXPECT_EQ(attempt.subject, AdminUid(3));
            // Unlike a grant, a removal is failed whenever it does not end kRemoved.
            EXPECT_EQ(attempt.failed, c.end != AdminEnd::kRemoved);
            EXPECT_EQ(attempt.loggedOut, c.end == AdminEnd::kLoggedOut);
            // A verdict exists only once the site has answered the removal request.
            EXPECT_EQ(attempt.verdict.has_value(), c.end == AdminEnd::kRemoved);
            ExpectFailure(attempt.failure, c.failure);
            EXPECT_EQ(attempt.message, Ansi(c.message));
            ASSERT_EQ(recorded.size(), 1u);
            EXPECT_EQ(recorded[0].end, attempt.end);
            // Only the "removed" case takes the site from 45 administrators to 44.
            EXPECT_EQ(site_.Data().administrators.size(), c.administrators);
            // Without a connection or with the session ended, the flow never reaches the removal
            // form, so its targets are not compared.
            if (c.setup.reachable && !c.setup.loggedOut) {
                // AdminUid(3) appears in the query as 20003; it is the only request sent, with no
                // roster read before or after it.
                EXPECT_EQ(Targets(), std::vector<std::string>{"/room/my/del_admin?del_uid=20003"});
            }
            Finish(c.setup);
        }
    }
}

}  // namespace
}  // namespace roomdesk::testing
