// roomdesk-cli rank: the window's ranking in three formats, and every viewer's total with --all.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/record_format.h"
#include "cli_test_support.h"
#include "pager/pager.h"
#include "ranking/rank_period.h"
#include "ranking/rankings.h"
#include "ranking/top_ten.h"
#include "testing/memory_window.h"
#include "text/encoding.h"

namespace roomdesk::cli::testing {
namespace {

constexpr const char* kPeriodNames[] = {"day", "week", "month", "quarter"};
constexpr std::string_view kColumns[] = {"rank", "label", "nickname", "total"};

// The room of the demo: gifts of several amounts over the quarter, pages of twenty rows.
class CliRankTest : public CliSiteTest {
protected:
    CliRankTest() : CliSiteTest(site::SiteData::Demo(site::LocalDate())) {}

    // What the window shows in the period's ranking after its update, as records.
    std::vector<Record> WindowRanking(const RankPeriod& period) {
        MemoryWindow window;
        window.SetSleeper([](std::chrono::milliseconds) {});
        Rankings rankings(window, site_.BaseUrl());
        rankings.Install();
        EXPECT_TRUE(window.ChoosePopupItem(period.page.shownList, period.page.updateItem.text));
        rankings.Updates().Worker(period).Join();
        std::vector<Record> records;
        for (const ListView::Row& row : window.List(period.page.shownList).Rows()) {
            if (row[2].empty()) continue;
            records.push_back({{"rank", records.size() + 1},
                               {"label", AnsiToUtf8(row[0])},
                               {"nickname", AnsiToUtf8(row[1])},
                               {"total", std::stoll(row[2])}});
        }
        return records;
    }
};

std::string Written(RecordFormat format, const std::vector<Record>& records) {
    std::ostringstream out;
    WriteRecords(out, format, kColumns, records);
    return out.str();
}

TEST_F(CliRankTest, EachPeriodInEachFormatIsWhatTheWindowShows) {
    LogIn();
    for (std::size_t p = 0; p < std::size(kPeriodNames); ++p) {
        SCOPED_TRACE(kPeriodNames[p]);
        const std::vector<Record> shown = WindowRanking(kRankPeriods[p]);
        ASSERT_GE(shown.size(), 3u);
        for (const char* format : {"table", "csv", "json"}) {
            SCOPED_TRACE(format);
            const CliRun run = Run({"rank", kPeriodNames[p], "--format", format});
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(run.out, Written(*RecordFormatNamed(format), shown));
            EXPECT_EQ(run.err, "");
        }
    }
    // The table is the default format.
    EXPECT_EQ(Run({"rank", "week"}).out, Run({"rank", "week", "--format", "table"}).out);
}

TEST_F(CliRankTest, ARankingLackingPagesIsPrintedOnlyWhenAskedFor) {
    LogIn();
    const std::string complete = Run({"rank", "week", "--all"}).out;
    for (const bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "--partial" : "without --partial");
        // The first request, for the count, comes; the first numbered page does not.
        site_.ClearFaults();
        site_.AddFault({.pathPrefix = "/room/my/profit", .times = 1});
        site_.AddFault({.pathPrefix = "/room/my/profit", .status = 500, .times = 1});

        const CliRun run =
            partial ? Run({"rank", "week", "--all", "--partial"}) : Run({"rank", "week", "--all"});

        EXPECT_EQ(run.code, 3);
        EXPECT_NE(run.err.find("网站返回错误（HTTP 500）"), std::string::npos) << run.err;
        if (partial) {
            EXPECT_FALSE(run.out.empty());
            EXPECT_NE(run.out, complete);
        } else {
            EXPECT_EQ(run.out, "");
        }
    }
}

// Standard output closed or on a full disk: the records are lost, so the command is no success
// and says why, whatever it had to write.
TEST_F(CliRankTest, DataThatCannotBeWrittenIsNoSuccess) {
    LogIn();
    const std::vector<std::vector<std::string>> commands = {
        {"rank", "week"}, {"rank", "day", "--format", "json"}, {"admins"}, {"audit"}, {"--help"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front() + (command.size() > 1 ? " " + command[1] : ""));
        ScriptedConsole written;
        ASSERT_EQ(RunCli(command, written, Files()), 0) << written.ErrText();
        ASSERT_NE(written.OutText(), "");

        ScriptedConsole lost;
        lost.Out().setstate(std::ios::badbit);
        EXPECT_EQ(RunCli(command, lost, Files()), 5);
        EXPECT_EQ(lost.ErrText(), "roomdesk-cli: cannot write to standard output\n");
    }
}

TEST_F(CliRankTest, ATerminalSeesWhichPageIsRead) {
    LogIn();
    ScriptedConsole console;
    console.BeTerminal();
    const CliRun run = Run({"rank", "quarter", "--top", "1"}, console);
    ASSERT_EQ(run.code, 0);
    const std::size_t last = run.err.rfind("] page ");
    ASSERT_NE(last, std::string::npos) << run.err;
    const std::string count = run.err.substr(run.err.rfind(" of ") + 4);
    const std::string pages = count.substr(0, count.find('\r'));
    EXPECT_GT(std::stoi(pages), 1);
    EXPECT_NE(run.err.find("] page 1 of " + pages), std::string::npos);
    EXPECT_NE(run.err.find("] page " + pages + " of " + pages), std::string::npos);
    EXPECT_TRUE(run.err.ends_with("\r\x1b[K")) << run.err;
}

// Each way an update can end, with its exit code and what goes to each stream. The faults
// apply in order, each to as many gift-income requests as it says.
TEST_F(CliRankTest, EachWayAnUpdateEndsHasItsExitCodeAndItsMessage) {
    const std::string profit = "/room/my/profit";
    const std::string pager =
        "<html><body><span>共 " + std::to_string(kMaxPageCount + 1) + " 页</span></body></html>";
    struct Case {
        const char* what;
        const char* period;
        std::vector<site::Fault> faults;
        bool endSessions;
        int code;
        bool ranking;     // standard output holds the ranking; else exactly `out`
        std::string out;  // JSON
        std::string err;
    };
    const std::vector<Case> cases = {
        {"every page read", "week", {}, false, 0, true, "", ""},
        {"the count's page fails",
         "month",
         {{.pathPrefix = profit, .status = 502, .times = 1}},
         false,
         3,
         false,
         "",
         "更新失败：网站返回错误（HTTP 502）\n"},
        {"every numbered page fails",
         "quarter",
         {{.pathPrefix = profit, .times = 1}, {.pathPrefix = profit, .status = 500}},
         false,
         3,
         false,
         "",
         "更新失败：网站返回错误（HTTP 500）\n"},
        {"a pager past the cap",
         "week",
         {{.pathPrefix = profit, .times = 1, .body = pager}},
         false,
         0,
         true,
         "",
         "更新完毕，但网站称有" + std::to_string(kMaxPageCount + 1) + "页，只读取了前" +
             std::to_string(kMaxPageCount) + "页\n"},
        {"no gift on the day's page",
         "day",
         {{.pathPrefix = profit, .body = "<html><body></body></html>"}},
         false,
         0,
         false,
         "[]\n",
         ""},
        // The session ends for good: this comes last.
        {"the session ended", "week", {}, true, 4, false, "", ""},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        for (const site::Fault& fault : c.faults) site_.AddFault(fault);
        if (c.endSessions) site_.EndAllSessions();

        const CliRun run = Run({"rank", c.period, "--format", "json"});

        EXPECT_EQ(run.code, c.code) << run.err;
        if (c.ranking) {
            const auto ranking = nlohmann::json::parse(run.out);
            ASSERT_FALSE(ranking.empty());
            EXPECT_EQ(ranking[0]["label"], std::string(kRankLabels[0]));
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        if (c.code == 4) {
            EXPECT_NE(run.err.find("log"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// Every viewer with the number of gifts of 100 they give on the site's today, so each period
// holds them all.
std::map<std::string, int> CountedGifts() {
    std::map<std::string, int> gifts = {{"a,b", 1}, {"say \"hi\"", 2}, {"A😀", 3}, {"Tom&Jerry", 4}};
    for (int i = 0; i < 19; ++i) gifts["观众" + std::to_string(i)] = i % 7 + 1;
    return gifts;
}

// The gifts of CountedGifts, and a gift of 200 from every viewer besides, which no ranking
// counts.
site::SiteData CountedRoom() {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    const std::string today = site::LocalDate();
    int second = 0;
    for (const auto& [viewer, gifts] : CountedGifts()) {
        for (int g = 0; g <= gifts; ++g) {
            char time[32];
            std::snprintf(time, sizeof time, "09:%02d:%02d", second / 60, second % 60);
            ++second;
            data.gifts.push_back({viewer, today, time, g == gifts ? 200 : 100});
        }
    }
    return data;
}

class CliFullRankTest : public CliSiteTest {
protected:
    CliFullRankTest() : CliSiteTest(CountedRoom()) {}
};

TEST_F(CliFullRankTest, AllGivesEveryViewersTotalInRankingOrder) {
    LogIn();
    for (const char* period : kPeriodNames) {
        SCOPED_TRACE(period);
        const CliRun run = Run({"rank", period, "--all", "--format", "json"});
        ASSERT_EQ(run.code, 0) << run.err;
        const auto ranking = nlohmann::json::parse(run.out);
        std::map<std::string, long long> totals;
        for (std::size_t i = 0; i < ranking.size(); ++i) {
            const auto& entry = ranking[i];
            EXPECT_EQ(entry["rank"], i + 1);
            EXPECT_EQ(entry["label"], i < 10 ? std::string(kRankLabels[i]) : "");
            if (i > 0) {
                EXPECT_LE(entry["total"], ranking[i - 1]["total"]);
            }
            totals[entry["nickname"]] = entry["total"];
        }
        std::map<std::string, long long> expected;
        for (const auto& [viewer, gifts] : CountedGifts()) expected[viewer] = 100LL * gifts;
        EXPECT_EQ(totals, expected);

        // --top N is the head of the same ranking.
        const auto top =
            nlohmann::json::parse(Run({"rank", period, "--top", "12", "--format", "json"}).out);
        ASSERT_EQ(top.size(), 12u);
        for (std::size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i], ranking[i]);
    }
    // Fields that hold a comma or a quote are quoted in CSV.
    const std::string csv = Run({"rank", "week", "--all", "--format", "csv"}).out;
    EXPECT_NE(csv.find(",\"a,b\",100\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",\"say \"\"hi\"\"\",200\r\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace roomdesk::cli::testing
