// Reading the administrator roster from the stand-in site's roster pages.
#include "admin/roster_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "admin_test_support.h"
#include "web/web_session.h"

namespace roomdesk::testing {
namespace {

// Roster pages are asked for by appending the page number to this target, so kPage + "2" is the
// request for the second page.
const std::string kPage = "/room/my/room_admin?page=";

// Keeps the order and the repeats it is given: PageTargets({1, 1, 2, 3}) gives page=1 twice, then
// 2 and 3, which is the count read followed by every page.
std::vector<std::string> PageTargets(std::initializer_list<int> pages) {
    std::vector<std::string> targets;
    for (int page : pages) targets.push_back(kPage + std::to_string(page));
    return targets;
}

// The roster rows of administrators `first` to `last` of AdminRoom, as the list shows them.
std::vector<ListView::Row> AdminRows(int first, int last) {
    // The range is inclusive, so AdminRows(41, 45) gives five rows. Pages hold 20 administrators
    // each here: 45 spread over pages of 1-20, 21-40 and 41-45.
    std::vector<ListView::Row> rows;
    for (int i = first; i <= last; ++i) {
        // Only the nickname goes through Ansi; the uid and the date are already plain text.
        rows.push_back({AdminUid(i), Ansi(AdminNickname(i)), AdminDate(i)});
    }
    return rows;
}

// Each test starts with two earlier rows in the roster. Expecting exact row lists therefore shows
// whether a check replaced them, emptied them or kept them.
class RosterCheckTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // What an earlier check left.
        roster().SetRows({{"1", "old", "2015-01-01"}, {"2", "older", "2014-01-01"}});
    }
    MemoryListView& roster() { return window_.List(ListId("超级列表框9")); }
    Text status() { return window_.Status(StatusBarId("状态条2")).GetText(); }
};

TEST_F(RosterCheckTest, ListsTheAdministratorsOfEveryYearWithTheirWholeDate) {
    CheckRosterAndWait();

    EXPECT_EQ(roster().Rows(), AdminRows(1, 45));
    EXPECT_EQ(status(), Ansi("后宫检查完毕！"));
    // Page 1 for the count, then every page.
    EXPECT_EQ(Targets(), PageTargets({1, 1, 2, 3}));
}

// An empty room still reads page 1 twice. A later page that claims nine pages does not widen the
// check past the three that page 1 announced. That page holds no rows, so 20 + 5 = 25 rows remain.
// A page 1 without a pager stops after the count.
TEST_F(RosterCheckTest, ThePageCountComesFromTheFirstReadOfPageOne) {
    struct Case {
        const char* what;
        int administrators;
        std::optional<std::pair<int, std::string>> page;  // a page of its own: number, body
        std::vector<std::string> targets;
        std::size_t rows;
    } const cases[] = {
        {"one page", 5, std::nullopt, PageTargets({1, 1}), 5},
        {"no administrator", 0, std::nullopt, PageTargets({1, 1}), 0},
        {"a later page with another count", 45, std::pair{2, std::string("<span>共 9 页</span>")},
         PageTargets({1, 1, 2, 3}), 25},
        {"a first page without the pager", 45, std::pair{1, std::string("<html></html>")},
         PageTargets({1}), 0},
    };
    // Every case resets the data, the served pages, the request log and the status. A status or
    // request left by the previous case therefore cannot satisfy this one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.SetData(AdminRoom(c.administrators));
        site_.ClearPages();
        // Only the one page named by the case is replaced; every other page comes from the room
        // data set just above.
        if (c.page) site_.SetPage(kPage + std::to_string(c.page->first), c.page->second);
        site_.ClearRequests();
        window_.Status(StatusBarId("状态条2")).SetText("");

        CheckRosterAndWait();

        EXPECT_EQ(Targets(), c.targets);
        EXPECT_EQ(roster().RowCount(), static_cast<int>(c.rows));
        // A page that came stays silent, whatever it holds.
        EXPECT_EQ(status(), Ansi("后宫检查完毕！"));
    }
}

// Each case traces which rows a fault costs. A failing page 2 loses rows 21-40 and leaves 1-20 and
// 41-45. A cut page 3 loses 41-45. A failed count asks for nothing more and leaves the roster
// empty.
TEST_F(RosterCheckTest, AFailedPageIsSkippedAndNamedAFailedCountEndsTheCheck) {
    // Joins AdminRows ranges in the order given; {{1, 20}, {41, 45}} yields 25 rows.
    auto rows = [](std::initializer_list<std::pair<int, int>> ranges) {
        std::vector<ListView::Row> all;
        for (auto [first, last] : ranges) {
            for (ListView::Row& row : AdminRows(first, last)) all.push_back(std::move(row));
        }
        return all;
    };
    struct Case {
        const char* what;
        std::optional<site::Fault> fault;  // absent: the site cannot be reached
        const char* status;
        std::vector<std::string> targets;
        std::vector<ListView::Row> rows;
    } const cases[] = {
        {"the site cannot be reached", std::nullopt, "无法连接网站", {}, {}},
        {"an error status for the count",
         site::Fault{.pathPrefix = kPage + "1", .status = 500, .times = 1},
         "网站返回错误（HTTP 500）",
         PageTargets({1}),
         {}},
        {"an error status for page 2", site::Fault{.pathPrefix = kPage + "2", .status = 502},
         "后宫检查完毕，但有1页读取失败：网站返回错误（HTTP 502）", PageTargets({1, 1, 2, 3}),
         rows({{1, 20}, {41, 45}})},
        {"page 3 cut off", site::Fault{.pathPrefix = kPage + "3", .dropMidBody = true},
         "后宫检查完毕，但有1页读取失败：与网站的连接中断", PageTargets({1, 1, 2, 3}),
         rows({{1, 40}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        site_.ClearRequests();
        roster().SetRows({{"1", "old", "2015-01-01"}});
        window_.Status(StatusBarId("状态条2")).SetText("");
        // Without a fault the check is pointed at an address where nothing answers, which is why
        // that case expects no request at all.
        UseBase(c.fault ? site_.BaseUrl() : site::ClosedSiteAddress());
        if (c.fault) site_.AddFault(*c.fault);

        CheckRosterAndWait();

        EXPECT_EQ(status(), Ansi(c.status));
        EXPECT_EQ(Targets(), c.targets);
        EXPECT_EQ(roster().Rows(), c.rows);
    }
}

// Four roster pages at a time, with early pages answered last, list what one page after
// another lists, in page order, a failed page included.
TEST_F(RosterCheckTest, ConcurrentReadingGivesWhatSequentialReadingGives) {
    site_.SetData(AdminRoom(95));  // five pages
    struct Result {
        std::vector<std::string> targets;
        std::vector<ListView::Row> rows;
        Text status;
    };
    auto run = [&](int pagesInFlight, int failingPage) {
        site_.ClearFaults();
        site_.ClearRequests();
        if (failingPage > 0) {
            site_.AddFault({.pathPrefix = kPage + std::to_string(failingPage), .status = 503});
        }
        // The delays are 20 * (6 - page) ms: 100 ms for page 1, down to 20 ms for page 5. With
        // four pages in flight, later pages therefore answer before earlier ones.
        for (int page = 1; page <= 5; ++page) {
            site_.AddFault(
                {.pathPrefix = kPage + std::to_string(page), .delayMs = 20 * (6 - page)});
        }
        UseBase(site_.BaseUrl(), pagesInFlight);
        CheckRosterAndWait();
        Result result{Targets(), roster().Rows(), status()};
        // Only the targets are sorted, because concurrent requests arrive in any order. The rows
        // stay unsorted, so both runs must list them in page order.
        std::sort(result.targets.begin(), result.targets.end());
        return result;
    };
    for (int failingPage : {0, 3}) {
        SCOPED_TRACE(failingPage);
        const Result one = run(1, failingPage);
        const Result four = run(4, failingPage);
        EXPECT_EQ(four.targets, one.targets);
        EXPECT_EQ(four.rows, one.rows);
        EXPECT_EQ(four.status, one.status);
        // Page 3 holds administrators 41-60, so losing it leaves 95 - 20 = 75 rows.
        EXPECT_EQ(one.rows.size(), failingPage ? 75u : 95u);
    }
}

}  // namespace
}  // namespace roomdesk::testing
