// roomdesk-cli board and history against the stand-in site: what the history adds to a ranking
// (movement, last range's places, administrator marks), what it keeps, and a history file that
// cannot serve.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli_test_support.h"

namespace roomdesk::cli::testing {
namespace {

// Two weeks of a small room: the week of 2026-12-09 (Monday 7th to Sunday 13th) and the next.
site::SiteData TwoWeeks() {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    // Six gifts on the 8th, inside the week of the 9th; at 100 per gift, as the boards below show,
    // 小明 has 300, 阿花 200 and B 100, a sum of 600.
    for (const char* viewer : {"小明", "小明", "小明", "阿花", "阿花", "B"}) {
        data.gifts.push_back({viewer, "2026-12-08"});
    }
    // The next week's gifts, on the 15th: B 500 and 小明 100. The sum is 600 again, and 阿花 is
    // absent, so that week ranks two viewers.
    for (const char* viewer : {"B", "B", "B", "B", "B", "小明"}) {
        data.gifts.push_back({viewer, "2026-12-15"});
    }
    // 阿花 is the one administrator; the test of the new week expects the board's admin mark for 阿花
    // only after an `admins` run.
    data.administrators = {{"20001", "阿花", "2026-01-02 03:04:05"}};
    return data;
}

class CliBoardTest : public CliSiteTest {
protected:
    // Every test in this fixture starts from the same two weeks of site data.
    CliBoardTest() : CliSiteTest(TwoWeeks()) {}
    // The base SetUp runs first, then the login, so each test begins with a kept session; today is
    // the 9th, so `week` means the 7th to the 13th.
    void SetUp() override {
        CliSiteTest::SetUp();
        LogIn();
        SetToday("2026-12-09");
    }

    // The board of the week as JSON, each viewer's row by nickname; asserts the run succeeded.
    nlohmann::json Board(std::initializer_list<std::string> args = {"board", "week", "--format",
                                                                    "json"}) {
        // The run's own expectations are checked here, so a failing command is reported at its
        // call. Rows are keyed by nickname, which makes the checks independent of row order.
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        nlohmann::json byNickname = nlohmann::json::object();
        for (const nlohmann::json& row : nlohmann::json::parse(run.out)) {
            byNickname[row["nickname"].get<std::string>()] = row;
        }
        return byNickname;
    }

    // The damaged history's files moved aside, found by name prefix, to show a damaged file is
    // moved only once.
    std::vector<std::filesystem::path> FilesAside() const {
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            if (entry.path().filename().string().starts_with("history.sqlite.damaged-")) {
                aside.push_back(entry.path());
            }
        }
        return aside;
    }
};

// No earlier ranking of this week exists and no earlier week was ranked, so movement and last are
// null; 小明's share is 300 of 600, which is 50.0.
TEST_F(CliBoardTest, AViewerWhoGaveMoreMovesUpAndTheOthersDown) {
    const nlohmann::json first = Board();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first["小明"], (nlohmann::json{{"rank", 1},
                                             {"nickname", "小明"},
                                             {"total", 300},
                                             {"share", 50.0},
                                             {"movement", nullptr},
                                             {"last", nullptr},
                                             {"admin", false}}));

    // B goes from 100 to 400 and a newcomer gives 100, so the sum is 1000. B moves from third to
    // first (+2), 小明 and 阿花 each drop one place, and 新人 is "new".
    for (int i = 0; i < 3; ++i) site_.AddGift({"B", "2026-12-10"});
    site_.AddGift({"新人", "2026-12-11"});
    const nlohmann::json second = Board();
    EXPECT_EQ(second["B"]["rank"], 1);
    EXPECT_EQ(second["B"]["movement"], "+2");
    EXPECT_EQ(second["小明"]["movement"], "-1");
    EXPECT_EQ(second["阿花"]["movement"], "-1");
    EXPECT_EQ(second["新人"]["movement"], "new");

    // A quiet refresh records nothing, and the board still measures against the ranking before
    // the last change.
    EXPECT_EQ(Board(), second);

    // The table shows movement as arrows and shares with two decimals, for example 400 of 1000 as
    // 40.00%. An empty last or admin cell leaves the row to end after the movement column.
    const CliRun table = Run({"board", "week"});
    EXPECT_EQ(table.code, 0);
    EXPECT_EQ(table.out,
              "rank  nickname  total  share   movement  last  admin\n"
              "1     B         400    40.00%  ↑2\n"
              "2     小明      300    30.00%  ↓1\n"
              "3     阿花      200    20.00%  ↓1\n"
              "4     新人      100    10.00%  new\n")
        << table.out;
}

// This first board records the week of the 7th. On the 16th the new week lists only B and 小明, and
// each carries last week's place (B was third, 小明 first), while movement stays null.
TEST_F(CliBoardTest, ANewWeekShowsLastWeeksPlacesAndTheRosterMarksAdministrators) {
    Board();
    SetToday("2026-12-16");
    const nlohmann::json week = Board();
    ASSERT_EQ(week.size(), 2u);
    EXPECT_EQ(week["B"]["rank"], 1);
    EXPECT_EQ(week["B"]["last"], 3);
    EXPECT_EQ(week["小明"]["last"], 1);
    EXPECT_EQ(week["B"]["movement"], nullptr);  // the week's first ranking
    EXPECT_EQ(week["B"]["admin"], false);

    // The administrator roster is read from the site here, before 阿花's mark is checked on the
    // first week's board.
    ASSERT_EQ(Run({"admins"}).code, 0);
    SetToday("2026-12-09");
    EXPECT_EQ(Board()["阿花"]["admin"], true);
    EXPECT_EQ(Board()["小明"]["admin"], false);
}

// Four runs keep two ranges: the repeated week ranking adds no second entry, and the day of the
// 16th has no gift, so nothing is kept for it.
TEST_F(CliBoardTest, HistoryListsTheRangesKeptAndShowsOnesBoard) {
    Board();
    ASSERT_EQ(Run({"rank", "week"}).code, 0);  // the same ranking again: not kept twice
    SetToday("2026-12-16");
    Board();
    ASSERT_EQ(Run({"rank", "day"}).code, 0);  // the 16th had no gift: no ranking to keep

    // ranked_at is a time of the run, so it is only checked as a string and then erased; the newer
    // range is listed first.
    const CliRun ranges = Run({"history", "--format", "json"});
    ASSERT_EQ(ranges.code, 0) << ranges.err;
    nlohmann::json listed = nlohmann::json::parse(ranges.out);
    ASSERT_EQ(listed.size(), 2u);
    for (nlohmann::json& range : listed) {
        EXPECT_TRUE(range["ranked_at"].is_string());
        range.erase("ranked_at");
    }
    EXPECT_EQ(listed, nlohmann::json::parse(R"([
        {"period":"week","first":"2026-12-14","last":"2026-12-20","rankings":1,"viewers":2,"sum":600},
        {"period":"week","first":"2026-12-07","last":"2026-12-13","rankings":1,"viewers":3,"sum":600}
    ])"));
    // No month was ranked, so only the header is printed.
    EXPECT_EQ(Run({"history", "month"}).out,
              "period  first  last  rankings  ranked_at  viewers  sum\n");

    // A date inside a range picks that range, here the 13th for the 7th to the 13th. The CSV uses
    // CRLF line ends, and shares are 200/600 = 33.33 and 100/600 = 16.67.
    const CliRun board = Run({"history", "week", "--range", "2026-12-13", "--format", "csv"});
    EXPECT_EQ(board.code, 0) << board.err;
    EXPECT_EQ(board.out,
              "rank,nickname,total,share,movement,last,admin\r\n"
              "1,小明,300,50.0,,,false\r\n"
              "2,阿花,200,33.33,,,false\r\n"
              "3,B,100,16.67,,,false\r\n");

    // The expected exit codes: 2 for usage errors (no period, an unreadable date, an impossible
    // date, an empty one), 1 for a week with nothing kept, and 0 with no ranges for another
    // account.
    const struct {
        std::vector<std::string> args;
        int code;
    } wrong[] = {
        {{"history", "--range", "2026-12-13"}, 2},          // which period's range?
        {{"history", "week", "--range", "13.12.2026"}, 2},  // no date
        {{"history", "week", "--range", "2026-02-30"}, 2}, {{"history", "week", "--range", ""}, 2},
        {{"history", "week", "--range", "2026-11-01"}, 1},  // nothing kept of that week
        {{"history", "week", "--account", "someone"}, 0},   // another account's: none
    };
    for (const auto& c : wrong) {
        ScriptedConsole console;
        const int code = RunCli(c.args, console, Files());
        // The last argument names the case in a failure message.
        EXPECT_EQ(code, c.code) << c.args.back() << console.ErrText();
        if (c.code == 0) {
            EXPECT_EQ(console.OutText().find("2026"), std::string::npos);
        }
    }
}

TEST_F(CliBoardTest, ADamagedHistoryIsMovedAsideOnceAndTheBoardStillComes) {
    // Bytes that are no database stand in the history's place.
    std::ofstream(Files().history, std::ios::binary) << "this is not a database\n";
    // The board still comes from the site, and the damaged file is moved aside with one message.
    const CliRun run = Run({"board", "week", "--format", "json"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 3u);
    const std::vector<std::filesystem::path> aside = FilesAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(run.err, "roomdesk-cli: the history file " + Files().history.string() +
                           " was damaged; it was moved to " + aside[0].string() +
                           "; a new history takes its place: file is not a database\n");
    // The new history kept the ranking, and nothing more is said.
    const CliRun ranges = Run({"history", "--format", "csv"});
    EXPECT_EQ(ranges.err, "");
    EXPECT_NE(ranges.out.find("week,2026-12-07,2026-12-13,1,"), std::string::npos) << ranges.out;
    EXPECT_EQ(Board().size(), 3u);
    EXPECT_EQ(FilesAside().size(), 1u);
}

// A regular file named not-a-folder blocks the history's parent folder from being made. A folder
// named history.sqlite takes the file's place.
TEST_F(CliBoardTest, AHistoryThatCannotBeWrittenIsSaidOnceAndTheBoardStillComes) {
    std::ofstream(Folder() / "not-a-folder") << "x";
    std::filesystem::create_directories(Folder() / "folder" / "history.sqlite");
    // The folder cannot be made; a folder stands in the file's place, which the recorder cannot
    // write and the board cannot read: one fault, said once.
    for (const char* folder : {"not-a-folder", "folder"}) {
        SCOPED_TRACE(folder);
        ProgramFiles files = Files();
        files.history = Folder() / folder / "history.sqlite";
        UseFiles(files);
        const CliRun run = Run({"board", "week", "--format", "json"});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(nlohmann::json::parse(run.out).size(), 3u);
        EXPECT_TRUE(run.err.starts_with("roomdesk-cli: the history ")) << run.err;
        EXPECT_NE(run.err.find(files.history.string()), std::string::npos) << run.err;
        // One line on standard error shows the fault was reported once, although both the write
        // and the read of the history failed.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        const CliRun rank = Run({"rank", "week"});
        EXPECT_EQ(rank.code, 0);
    }
}

// The board first keeps a history, which is then moved to kept.sqlite, so a history did exist
// before the unreadable entry takes its place.
TEST_F(CliBoardTest, AHistoryThatCannotBeReadIsNoEmptyOne) {
    ASSERT_EQ(Board().size(), 3u);
    const std::filesystem::path kept = Folder() / "kept.sqlite";
    std::filesystem::rename(Files().history, kept);
    const struct {
        const char* what;
        void (*put)(const std::filesystem::path& history, const std::filesystem::path& kept);
    } unreadable[] = {
        {"a folder",
         [](const auto& history, const auto&) { std::filesystem::create_directory(history); }},
        {"a link", [](const auto& history,
                      const auto& kept) { std::filesystem::create_symlink(kept, history); }},
    };
    for (const auto& c : unreadable) {
        // Each case puts a folder or a link to the moved history at the history path. The remove
        // at the end of the loop clears it so that the next case can be put there.
        c.put(Files().history, kept);
        const CliRun runs[] = {Run({"history"}), Run({"history", "week", "--range", "2026-12-09"})};
        for (const CliRun& run : runs) {
            // Exit 3 with empty output separates a history that cannot be used from an empty one,
            // which lists nothing and exits 0.
            EXPECT_EQ(run.code, 3) << c.what;
            EXPECT_EQ(run.out, "") << c.what;
            EXPECT_TRUE(run.err.starts_with("roomdesk-cli: the history " +
                                            Files().history.string() + " cannot be used"))
                << c.what << ": " << run.err;
        }
        std::filesystem::remove(Files().history);
    }
}

}  // namespace
}  // namespace roomdesk::cli::testing
