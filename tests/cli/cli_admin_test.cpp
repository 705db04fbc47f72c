// roomdesk-cli admins, grant, remove and audit against the stand-in site, and what rank and
// admins publish to the room's state.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/admin_commands.h"
#include "cli/rank_command.h"
#include "cli_test_support.h"
#include "room/room_state.h"
#include "settings/program_files.h"
#include "text/encoding.h"

namespace roomdesk::cli::testing {
namespace {

// One account, three gifts dated today so they fall in every period that ends today, and two
// administrators. 房管01 is both a gift giver and already an administrator.
site::SiteData Room() {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    const std::string today = site::LocalDate();
    for (const char* member : {"小明", "ab", "房管01"}) data.gifts.push_back({member, today});
    data.administrators = {{"20001", "房管01", "2015-03-04 05:06:07"},
                           {"20002", "猫&狗", "2026-01-02 03:04:05"}};
    return data;
}

class CliAdminTest : public CliSiteTest {
protected:
    // Every test starts the site with this room and is logged in before it runs.
    CliAdminTest() : CliSiteTest(Room()) {}
    void SetUp() override {
        CliSiteTest::SetUp();
        LogIn();
    }

    // Reads the site's own data rather than the tool's output, so a command's effect is checked
    // apart from what it printed.
    bool IsAdministrator(const std::string& nickname) const {
        const auto admins = site_.Data().administrators;
        return std::any_of(admins.begin(), admins.end(),
                           [&](const site::Administrator& a) { return a.nickname == nickname; });
    }
    // Runs the audit command with JSON output and parses what it wrote to stdout.
    nlohmann::json Audit() { return nlohmann::json::parse(Run({"audit", "--format", "json"}).out); }
};

// CSV rows end in CR LF and keep non-ASCII text and "&" as they are. A 500 on the roster path
// gives exit code 3, nothing on stdout and the site's error on stderr.
TEST_F(CliAdminTest, AdminsListsTheRosterOfEveryYear) {
    const CliRun run = Run({"admins", "--format", "csv"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "uid,nickname,appointed\r\n20001,房管01,2015-03-04 05:06:07\r\n"
              "20002,猫&狗,2026-01-02 03:04:05\r\n");
    EXPECT_EQ(run.err, "");

    site_.AddFault({.pathPrefix = "/room/my/room_admin", .status = 500});
    const CliRun failed = Run({"admins"});
    EXPECT_EQ(failed.code, 3);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "网站返回错误（HTTP 500）\n");
}

TEST_F(CliAdminTest, AdminsWritesThePagesThatCameAndFailsWhenOneDidNot) {
    site::SiteData data = Room();
    // With the room's two, this makes 25 administrators. Pages of 20 give 20 on page 1 and 5 on
    // page 2, so every page yields 26 CSV lines, while a failed page 2 leaves the header plus 20.
    for (int i = 3; i <= 25; ++i) {  // two roster pages: 20 administrators, then 5
        data.administrators.push_back({std::to_string(20000 + i), "x", "2014-01-01 00:00:00"});
    }
    site_.SetData(data);
    struct Case {
        const char* what;
        std::string failingPage;  // none when empty
        int code;
        std::size_t lines;  // of the CSV, its header included
        std::string err;
    } const cases[] = {
        {"every page", "", 0, 26, ""},
        {"page 2 fails", "2", 3, 21, "后宫检查完毕，但有1页读取失败：网站返回错误（HTTP 502）\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults are cleared per case so one case's failure does not carry into the next.
        site_.ClearFaults();
        if (!c.failingPage.empty()) {
            site_.AddFault(
                {.pathPrefix = "/room/my/room_admin?page=" + c.failingPage, .status = 502});
        }
        const CliRun run = Run({"admins", "--format", "csv"});
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.starts_with("uid,nickname,appointed\r\n")) << run.out;
        EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
                  c.lines);
    }
}

TEST_F(CliAdminTest, EachGrantReplyHasItsMessageAndExitCode) {
    struct Case {
        const char* what;
        std::string nickname;
        site::Fault fault;
        int code;
        std::string err;
    } cases[] = {
        {"granted", "小明", {}, 0, "谢主隆恩！！！\n"},
        {"already an administrator", "房管01", {}, 1, "尼妹！我已经是房管好不咯\n"},
        {"no such member", "nobody", {}, 1, "赐予失败！此人名字可能有特殊符号！\n"},
        {"no nickname", "", {}, 1, "你要赐予谁房管？选一个撒！\n"},
        {"the grant form failed",
         "ab",
         {.pathPrefix = "/room/my/add_admin", .status = 500},
         3,
         "网站返回错误（HTTP 500）\n"},
        {"a reply that would drive the terminal",
         "ab",
         {.pathPrefix = "/room/my/add_admin", .body = "\x1B]0;title\x07\b\xC2\x9B"},
         1,
         "roomdesk-cli: the site's reply matches no known answer: \\e]0;title\\x07\\x08\\u009b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        if (!c.fault.pathPrefix.empty()) site_.AddFault(c.fault);
        // --yes skips the prompt. Every message goes to stderr and stdout stays empty.
        const CliRun run = Run({"grant", c.nickname, "--yes"});
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(IsAdministrator("小明"));
    EXPECT_FALSE(IsAdministrator("ab"));
}

// A removal by uid succeeds with code 0. With a 500 from the removal form it exits 3 and the
// administrator stays.
TEST_F(CliAdminTest, RemovalEndsWithTheWindowsMessageOnceTheSiteAnswered) {
    const CliRun removed = Run({"remove", "20002", "--yes"});
    EXPECT_EQ(removed.code, 0);
    EXPECT_EQ(removed.err, "打入冷宫成功！请重新检查后宫！\n");
    EXPECT_FALSE(IsAdministrator("猫&狗"));

    site_.AddFault({.pathPrefix = "/room/my/del_admin", .status = 500});
    const CliRun failed = Run({"remove", "20001", "--yes"});
    EXPECT_EQ(failed.code, 3);
    EXPECT_EQ(failed.err, "网站返回错误（HTTP 500）\n");
    EXPECT_TRUE(IsAdministrator("房管01"));
}

// Without a terminal and without --yes, the command exits 2 and asks for --yes. A declined prompt
// exits 1 and sends no request to the site. A confirmed prompt makes the change.
TEST_F(CliAdminTest, AChangeIsMadeOnlyWhenConfirmed) {
    site_.ClearRequests();
    const CliRun piped = Run({"grant", "小明"});
    EXPECT_EQ(piped.code, 2);
    EXPECT_NE(piped.err.find("give --yes"), std::string::npos) << piped.err;

    ScriptedConsole declined;
    declined.BeTerminal();
    declined.Type("n");
    EXPECT_EQ(Run({"remove", "20001"}, declined).code, 1);
    EXPECT_EQ(declined.Prompts(),
              std::vector<std::string>{"Remove the administrator with uid 20001? [y/N] "});
    EXPECT_TRUE(site_.Requests().empty());

    ScriptedConsole confirmed;
    confirmed.BeTerminal();
    confirmed.Type("y");
    EXPECT_EQ(Run({"grant", "小明"}, confirmed).code, 0) << confirmed.ErrText();
    EXPECT_EQ(confirmed.Prompts(),
              std::vector<std::string>{"Make 小明 an administrator of the room? [y/N] "});
    EXPECT_TRUE(IsAdministrator("小明"));
}

// Entries record "command line" as their source. A refused grant is not failed: it keeps the
// site's verdict and the tool's message. A removal that got a 503 is failed, with a null verdict.
TEST_F(CliAdminTest, TheAuditTrailHoldsAGrantARefusedGrantAndAFailedRemoval) {
    Run({"grant", "小明", "--yes"});
    Run({"grant", "nobody", "--yes"});
    site_.AddFault({.pathPrefix = "/room/my/del_admin", .status = 503});
    Run({"remove", "20001", "--yes"});

    const nlohmann::json audit = Audit();
    ASSERT_EQ(audit.size(), 3u) << audit.dump();
    const nlohmann::json expected[] = {
        {{"action", "grant"},
         {"nickname", "小明"},
         {"uid", nullptr},
         {"from", "command line"},
         {"failed", false},
         {"verdict", ""},
         {"message", "谢主隆恩！！！"}},
        {{"action", "grant"},
         {"nickname", "nobody"},
         {"uid", nullptr},
         {"from", "command line"},
         {"failed", false},
         {"verdict", "没有找到该会员"},
         {"message", "赐予失败！此人名字可能有特殊符号！"}},
        {{"action", "remove"},
         {"nickname", nullptr},
         {"uid", "20001"},
         {"from", "command line"},
         {"failed", true},
         {"verdict", nullptr},
         {"message", "网站返回错误（HTTP 503）"}},
    };
    for (std::size_t i = 0; i < audit.size(); ++i) {
        nlohmann::json entry = audit[i];
        EXPECT_TRUE(entry["time"].is_string());
        entry.erase("time");
        EXPECT_EQ(entry, expected[i]) << i;
    }
    EXPECT_EQ(ModeOf(Folder() / "audit.jsonl"), 0600u);

    // The default table has a header line starting with "time " and one line per entry: four
    // newlines in all.
    const CliRun table = Run({"audit"});
    EXPECT_EQ(table.code, 0);
    EXPECT_TRUE(table.out.starts_with("time ")) << table.out;
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 4);
}

TEST_F(CliAdminTest, AuditSaysWhichLinesItCouldNotReadAndShowsTheRest) {
    {
        // A torn line after one entry, garbage, a grant appended after them by this run.
        std::ofstream(Folder() / "audit.jsonl", std::ios::binary)
            << R"({"time":"t","action":"remove","uid":"7"})"
               "\n"
            << "garbage\n"
            << R"({"time":"t","action":"gra)";
    }
    Run({"grant", "小明", "--yes"});
    const CliRun run = Run({"audit", "--format", "csv"});
    EXPECT_EQ(run.code, 0);
    // The lines that could not be read are reported on stderr while the rest is still printed.
    EXPECT_EQ(run.err, "roomdesk-cli: 2 lines of " + (Folder() / "audit.jsonl").string() +
                           " could not be read (lines 2, 3)\n");
    EXPECT_TRUE(
        run.out.starts_with("time,action,nickname,uid,from,failed,verdict,message\r\n"
                            "t,remove,,7,,,,\r\n"))
        << run.out;
    EXPECT_NE(run.out.find(",grant,小明,,command line,false,"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
}

// The commands run with a context of the test's, whose room's state is then read: what rank and
// admins publish, as they printed it; nothing when the site refused or failed.
class CliRoomTest : public CliAdminTest {
protected:
    // Each call builds a new context, with its own room state, that uses the test's console and
    // the fixture's files and site, replacing any earlier one.
    CliContext& Context() {
        context_.reset(new CliContext{console_, Files(), Text(site_.BaseUrl()), 1, false, Bytes()});
        return *context_;
    }

    // Runs `command` with its options `args` in the context, as the command line would.
    int RunCommand(Command&& command, const std::vector<std::string>& args) {
        // CLI11's vector parse reads arguments from the back. The options are reversed and the
        // command name pushed last, so the name is parsed first. Context must be called before
        // this, since the command runs with context_.
        CLI::App app;
        command.AddOptions(*app.add_subcommand(std::string(command.Name())));
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        reversed.push_back(std::string(command.Name()));
        app.parse(reversed);
        return command.Run(*context_);
    }

    ScriptedConsole console_;
    std::unique_ptr<CliContext> context_;
};

// The three gifts give three viewers. Each printed row matches the published viewer at the same
// place, and the total is printed as a number while it is stored as a string. Only the period that
// was asked for is published.
TEST_F(CliRoomTest, RankPublishesTheRankingItPrinted) {
    CliContext& context = Context();
    ASSERT_EQ(RunCommand(RankCommand(), {"week", "--all", "--format", "json"}), kDone);
    const std::optional<FinishedRanking> week = context.room.Ranking(kWeekPeriod);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->startedBy, RankStart::kCommandLine);
    EXPECT_TRUE(week->complete);
    EXPECT_EQ(week->range, PeriodDays(kWeekPeriod, site::LocalDate()));

    const nlohmann::json printed = nlohmann::json::parse(console_.OutText());
    ASSERT_EQ(printed.size(), week->viewers.size());
    ASSERT_EQ(printed.size(), 3u);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(printed[i]["rank"], week->viewers[i].place);
        EXPECT_EQ(printed[i]["nickname"], AnsiToUtf8(week->viewers[i].nickname));
        EXPECT_EQ(printed[i]["total"], std::stoi(week->viewers[i].total));
    }
    for (const RankPeriod& other : {kDayPeriod, kMonthPeriod, kQuarterPeriod}) {
        EXPECT_FALSE(context.room.Ranking(other));
    }
}

TEST_F(CliRoomTest, AdminsPublishesTheRoster) {
    CliContext& context = Context();
    ASSERT_EQ(RunCommand(AdminsCommand(), {"--format", "csv"}), kDone);
    const std::optional<CheckedRoster> roster = context.room.Roster();
    ASSERT_TRUE(roster);
    EXPECT_TRUE(roster->complete);
    // The published roster keeps nicknames in ANSI.
    EXPECT_EQ(roster->administrators,
              (std::vector<Administrator>{{"20001", Utf8ToAnsi("房管01"), "2015-03-04 05:06:07"},
                                          {"20002", Utf8ToAnsi("猫&狗"), "2026-01-02 03:04:05"}}));
}

TEST_F(CliRoomTest, ARefusedOrFailedCommandPublishesNothing) {
    // The first pass ends every session, so a command should report kLoggedOut. The second logs in
    // again and fails every /room/my/ path with a 500, so it should report kUnreachable. In both
    // passes nothing is published.
    for (const bool loggedOut : {true, false}) {
        SCOPED_TRACE(loggedOut ? "logged out" : "the site fails");
        if (loggedOut) {
            site_.EndAllSessions();
        } else {
            LogIn();
            site_.AddFault({.pathPrefix = "/room/my/", .status = 500});
        }
        CliContext& context = Context();
        EXPECT_EQ(RunCommand(RankCommand(), {"month"}), loggedOut ? kLoggedOut : kUnreachable);
        EXPECT_EQ(RunCommand(AdminsCommand(), {}), loggedOut ? kLoggedOut : kUnreachable);
        EXPECT_FALSE(context.room.Ranking(kMonthPeriod));
        EXPECT_FALSE(context.room.Roster());
    }
}

}  // namespace
}  // namespace roomdesk::cli::testing
