/*
 * Checks HistoryStore end to end over a real SQLite file in a fresh folder. Records come back
 * unchanged, a ranking equal to the last is not stored again, and accounts and periods stay apart.
 * Old rankings are thinned by age and clock hour, and rosters are capped. An older file layout is
 * migrated, a newer one is left alone, and two processes can record into one new file at once.
 * Times are seconds, set through the fixture's clock before each store call that should see them.
 */
#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/history_schema.h"
#include "history_fixture.h"

namespace roomdesk {
namespace {

namespace fs = std::filesystem;

// Seconds, the unit of finishedAt and of the fixture's clock.
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

// Every complete ranking of the range kept, newest first, by their finishing times: the last one
// and then each one's previous (every ranking the tests record differs from the others).
std::vector<std::int64_t> KeptTimes(HistoryStore& store, const RankingRecord& ofRange) {
    std::vector<std::int64_t> times;
    std::optional<RankingRecord> ranking =
        store.LastRanking(ofRange.account, ofRange.period, ofRange.rangeFirst);
    // Ends when PreviousRanking finds no earlier ranking.
    while (ranking) {
        times.push_back(ranking->finishedAt);
        ranking = store.PreviousRanking(*ranking);
    }
    return times;
}

std::int64_t Pragma(const fs::path& file, const char* name) {
    sqlite3* db = nullptr;
    std::int64_t value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("PRAGMA ") + name;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    // Closed in every case, since sqlite3_open_v2 can hand back a handle even when opening fails;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return value;
}

using HistoryStoreTest = HistoryFolder;

TEST_F(HistoryStoreTest, RankingAndRosterComeBackByteForByte) {
    // Nicknames with emoji, control characters, DEL and a terminal escape sequence must be stored
    // and read back unchanged.
    RankingRecord ranking = WeekRanking(1);
    ranking.top[0].nickname = "小甜甜";
    ranking.top[1].nickname = "🎁星星🌟";
    ranking.top[2].nickname = "bell\x07tab\there\x7f";
    const RosterRecord roster{
        .account = "主播",
        .checkedAt = 1'700'000'100,
        .complete = true,
        .administrators = {{"1001", "房管😀", "2015-01-30"}, {"1002", "line\x1b[0m", "2015-02-03"}}};
    {
        HistoryStore store(file_, Clock());
        // Before any record, the query finds nothing.
        EXPECT_FALSE(store.LastRanking("主播", "week", "2023-11-13"));
        EXPECT_FALSE(fs::exists(file_)) << "a query created the file";
        ASSERT_TRUE(store.Record(ranking));
        ASSERT_TRUE(store.Record(roster));
        EXPECT_TRUE(store.TakeNotices().empty());
    }
    // A new store over the same file, so the results come from disk rather than from anything the
    // first store held.
    HistoryStore store(file_, Clock());
    EXPECT_EQ(store.LastRanking("主播", "week", "2023-11-13"), ranking);
    EXPECT_EQ(store.LastCompleteRoster("主播"), roster);
    // The file carries the history's application_id and the current layout version, which is how
    // the damage tests tell a history from another database.
    EXPECT_EQ(Pragma(file_, "application_id"), kHistoryApplicationId);
    EXPECT_EQ(Pragma(file_, "user_version"), CurrentHistoryVersion());
}

TEST_F(HistoryStoreTest, RankingEqualToTheLastIsNotRecordedAgain) {
    struct Case {
        const char* what;
        std::function<void(RankingRecord&)> change;
        bool recorded;
    };
    // The finishing time and what started the ranking do not count, so changing only these leaves
    // the second ranking equal to the first and it is not recorded. Any other change, down to one
    // total, a trailing space in a nickname or a place number, makes a new record.
    const std::vector<Case> cases = {
        {"a later time", [](RankingRecord& r) { r.finishedAt += 60; }, false},
        {"another start", [](RankingRecord& r) { r.startedBy = "menu"; }, false},
        {"incomplete", [](RankingRecord& r) { r.complete = false; }, true},
        {"a viewer more", [](RankingRecord& r) { r.viewers += 1; }, true},
        {"a gift more", [](RankingRecord& r) { r.gifts += 1; }, true},
        {"another sum", [](RankingRecord& r) { r.sum += 1; }, true},
        {"a later last day", [](RankingRecord& r) { r.rangeLast = "2023-11-20"; }, true},
        {"a total", [](RankingRecord& r) { r.top[2].total += 1; }, true},
        {"a nickname", [](RankingRecord& r) { r.top[1].nickname += " "; }, true},
        {"places swapped", [](RankingRecord& r) { std::swap(r.top[0], r.top[1]); }, true},
        {"a place", [](RankingRecord& r) { r.top[2].place = 4; }, true},
        {"one viewer less kept", [](RankingRecord& r) { r.top.pop_back(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from no file, so range counts start at zero.
        fs::remove(file_);
        HistoryStore store(file_, Clock());
        const RankingRecord first = WeekRanking(1);
        RankingRecord second = first;
        c.change(second);
        ASSERT_TRUE(store.Record(first));
        ASSERT_TRUE(store.Record(second));
        // Both rankings share account, period and first day, so there is always exactly one range;
        // only its count of rankings differs.
        const std::vector<RecordedRange> ranges = store.Ranges("主播", "week");
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].rankings, c.recorded ? 2 : 1);
        // Equal to the last one only: the first again after the second is a new record.
        if (c.recorded) {
            ASSERT_TRUE(store.Record(first));
            EXPECT_EQ(store.Ranges("主播", "week")[0].rankings, 3);
        }
    }
}

TEST_F(HistoryStoreTest, AccountsAndPeriodsNeverMix) {
    HistoryStore store(file_, Clock());
    RankingRecord mine = WeekRanking(1);
    RankingRecord theirs = WeekRanking(1);
    theirs.account = "other";
    RankingRecord month = WeekRanking(2);
    month.period = "month";
    ASSERT_TRUE(store.Record(mine));
    ASSERT_TRUE(store.Record(theirs));  // the same figures, another account: recorded
    ASSERT_TRUE(store.Record(month));
    EXPECT_EQ(store.LastRanking("other", "week", "2023-11-13"), theirs);
    // An empty period matches every period: 主播 has a week range and a month range, so two.
    EXPECT_EQ(store.Ranges("other", "").size(), 1u);
    EXPECT_EQ(store.Ranges("主播", "").size(), 2u);
    EXPECT_EQ(store.Ranges("主播", "month").size(), 1u);
    // Nothing was recorded for a day period, so nothing is found.
    EXPECT_FALSE(store.LastRanking("主播", "day", "2023-11-13"));

    const RosterRecord roster{.account = "other",
                              .checkedAt = 1,
                              .complete = true,
                              .administrators = {{"1", "a", "2015-01-30"}}};
    ASSERT_TRUE(store.Record(roster));
    // Rosters are kept per account too: the roster of "other" is not found under 主播.
    EXPECT_FALSE(store.LastCompleteRoster("主播"));
    EXPECT_EQ(store.LastCompleteRoster("other"), roster);
}

TEST_F(HistoryStoreTest, RangesNewestFirstWithTheirLastRanking) {
    // The clock is set later than every finishing time used below.
    now_ = 400;
    HistoryStore store(file_, Clock());
    RankingRecord older = WeekRanking(1, 100);
    older.rangeFirst = older.rangeLast = "2023-11-06";
    RankingRecord newer = WeekRanking(2, 200);
    RankingRecord newest = WeekRanking(3, 300, 5);
    ASSERT_TRUE(store.Record(newer));
    ASSERT_TRUE(store.Record(older));  // recorded later, yet of an earlier range
    ASSERT_TRUE(store.Record(newest));
    // Ranges come newest first, not in recording order. Each shows its count of rankings and, from
    // its last ranking, the finishing time, viewer count and sum. The range of the 13th holds two
    // rankings and shows newest's 300, 5 viewers and sum.
    const std::vector<RecordedRange> expected = {
        {"week", "2023-11-13", "2023-11-19", 2, 300, 5, newest.sum},
        {"week", "2023-11-06", "2023-11-06", 1, 100, 3, older.sum},
    };
    EXPECT_EQ(store.Ranges("主播", "week"), expected);
}

TEST_F(HistoryStoreTest, PreviousRankingIsTheLastCompleteOneThatDiffers) {
    now_ = 500;
    HistoryStore store(file_, Clock());
    const RankingRecord a = WeekRanking(1, 100);
    RankingRecord partial = WeekRanking(2, 200);
    partial.complete = false;
    const RankingRecord b = WeekRanking(3, 300);
    RankingRecord aAgain = a;
    aAgain.finishedAt = 400;
    // Recorded in the order a, partial, b, aAgain. aAgain differs from the last ranking, b, so it
    // is stored even though it equals a in all but its time.
    for (const RankingRecord& r : {a, partial, b, aAgain}) ASSERT_TRUE(store.Record(r));

    // The previous of aAgain is b. The previous of b skips the incomplete ranking and gives a, and
    // a has none.
    EXPECT_EQ(store.PreviousRanking(aAgain), b);
    EXPECT_EQ(store.PreviousRanking(b), a) << "the incomplete ranking between is passed over";
    EXPECT_FALSE(store.PreviousRanking(a));
    // A ranking shown but not recorded (equal to the last one) measures against the same one.
    RankingRecord shownLater = aAgain;
    shownLater.finishedAt = 500;
    // shownLater equals aAgain in all but its time, so aAgain does not differ from it and the
    // lookup goes on to b.
    EXPECT_EQ(store.PreviousRanking(shownLater), b);
    RankingRecord otherRange = b;
    otherRange.rangeFirst = "2023-11-20";
    // The same figures under another range's first day: a ranking of another range is never the
    // previous one.
    EXPECT_FALSE(store.PreviousRanking(otherRange));
}

TEST_F(HistoryStoreTest, LastOfPreviousRangeIsTheLatestRangeBeforeIt) {
    now_ = 600;
    HistoryStore store(file_, Clock());
    // Finishing times follow the seed in steps of 100, so the rankings are recorded in time order.
    auto inRange = [](std::int64_t seed, const char* first, const char* last, bool complete) {
        RankingRecord r = WeekRanking(seed, 100 * seed);
        r.rangeFirst = first;
        r.rangeLast = last;
        r.complete = complete;
        return r;
    };
    const RankingRecord twoWeeksAgo = inRange(1, "2023-10-30", "2023-11-05", true);
    const RankingRecord lastWeek = inRange(2, "2023-11-06", "2023-11-12", true);
    const RankingRecord lastWeekPartial = inRange(3, "2023-11-06", "2023-11-12", false);
    const RankingRecord thisWeek = inRange(4, "2023-11-13", "2023-11-19", true);
    const RankingRecord nextWeekPartial = inRange(5, "2023-11-20", "2023-11-26", false);
    for (const RankingRecord& r :
         {twoWeeksAgo, lastWeek, lastWeekPartial, thisWeek, nextWeekPartial}) {
        ASSERT_TRUE(store.Record(r));
    }
    // lastWeekPartial is later than lastWeek but incomplete, so the complete lastWeek is returned.
    EXPECT_EQ(store.LastOfPreviousRange("主播", "week", "2023-11-13"), lastWeek);
    EXPECT_EQ(store.LastOfPreviousRange("主播", "week", "2023-11-06"), twoWeeksAgo);
    // Nothing lies before the earliest range, and no month range exists.
    EXPECT_FALSE(store.LastOfPreviousRange("主播", "week", "2023-10-30"));
    EXPECT_FALSE(store.LastOfPreviousRange("主播", "month", "2023-11-13"));
    // The latest earlier range holds no complete ranking: no board of it.
    EXPECT_FALSE(store.LastOfPreviousRange("主播", "week", "2023-11-27"));
}

TEST_F(HistoryStoreTest, RetentionThinsOlderRankingsByTheHour) {
    // Clock hours start at multiples of 3600; `end` is 10 minutes into one.
    const std::int64_t end = 1'700'002'800 + 600;
    // end is 600 seconds into its hour, so end - 1800, end - 1200 and end - 900 all fall in the
    // hour before it, and end - kDay - 300 shares an hour with end - kDay + 300.
    ASSERT_EQ(end % kHour, 600);
    const std::vector<std::int64_t> recorded = {
        end - 100 * kDay,        // older than 90 days: pruned
        end - 50 * kDay - 1800,  // one hour: only its last kept
        end - 50 * kDay - 1200,  //
        end - 50 * kDay - 900,   // (kept)
        end - 2 * kDay - 1200,   // alone in its hour: kept
        end - kDay - 300,        // older than a day, in an hour with a younger one: pruned
        end - kDay + 300,        // younger than a day: kept
        end - kDay + 400,        // kept
        end - 2 * kHour,         // kept
        end - 2 * kHour + 10,    // kept
        end,                     // the last: kept
    };
    HistoryStore store(file_, Clock());
    std::int64_t seed = 0;
    for (const std::int64_t at : recorded) {
        // The clock moves with each record, so each ranking's age is measured from the time of the
        // record being made and thinning happens as the file grows.
        now_ = at;
        ASSERT_TRUE(store.Record(WeekRanking(++seed, at)));
    }
    const std::vector<std::int64_t> kept = {
        end,
        end - 2 * kHour + 10,
        end - 2 * kHour,
        end - kDay + 400,
        end - kDay + 300,
        end - 2 * kDay - 1200,
        end - 50 * kDay - 900,
    };
    // WeekRanking(0) only supplies the account, period and first day that KeptTimes looks up.
    EXPECT_EQ(KeptTimes(store, WeekRanking(0)), kept);

    // A range recorded no more is thinned as it ages, by the records of another range: here the
    // first of a new store, which looks at every ranking; the later ones at the newly aged.
    HistoryStore later(file_, Clock());
    auto nextWeek = [](std::int64_t seed, std::int64_t at) {
        RankingRecord ranking = WeekRanking(seed, at);
        ranking.rangeFirst = "2023-11-20";
        return ranking;
    };
    // Two days on, end - 2 hours and end - 2 hours + 10 are older than a day and share an hour, so
    // only the later stays. Likewise end - kDay + 400 outlives end - kDay + 300, and end stays as
    // its range's last.
    now_ = end + 2 * kDay;
    ASSERT_TRUE(later.Record(nextWeek(50, now_)));
    EXPECT_EQ(KeptTimes(later, WeekRanking(0)),
              (std::vector<std::int64_t>{end, end - 2 * kHour + 10, end - kDay + 400,
                                         end - 2 * kDay - 1200, end - 50 * kDay - 900}));

    // A range's last ranking stays however old it grows.
    RankingRecord lone = WeekRanking(99, end - 300 * kDay);
    lone.rangeFirst = "2023-01-02";
    // lone is 300 days old yet kept, as the only ranking of its range and so its last.
    ASSERT_TRUE(later.Record(lone));
    // 400 days on, every ranking of the range of the 13th is past 90 days. Only its last, end,
    // survives, and lone survives as its own range's last.
    now_ = end + 400 * kDay;
    ASSERT_TRUE(later.Record(nextWeek(100, now_)));
    EXPECT_EQ(later.LastRanking("主播", "week", "2023-01-02"), lone);
    EXPECT_EQ(KeptTimes(later, WeekRanking(0)), std::vector<std::int64_t>{end});
    // The new range holds just the ranking recorded now.
    EXPECT_EQ(KeptTimes(later, nextWeek(0, 0)), std::vector<std::int64_t>{now_});
}

TEST_F(HistoryStoreTest, RostersKeepTheLastHundredAndTheLastComplete) {
    HistoryStore store(file_, Clock());
    const RosterRecord complete{.account = "主播",
                                .checkedAt = 1,
                                .complete = true,
                                .administrators = {{"1", "first", "2015-01-30"}}};
    ASSERT_TRUE(store.Record(complete));
    RosterRecord again = complete;
    again.checkedAt = 2;
    ASSERT_TRUE(store.Record(again));  // equal but for the time: not recorded
    // The roster found still has checkedAt 1, showing the second one was not stored.
    EXPECT_EQ(store.LastCompleteRoster("主播"), complete);
    // 150 incomplete rosters, each different, checked at 10 through 159.
    for (int i = 0; i < 150; ++i) {
        const RosterRecord partial{.account = "主播",
                                   .checkedAt = 10 + i,
                                   .complete = false,
                                   .administrators = {{std::to_string(i), "n", "d"}}};
        ASSERT_TRUE(store.Record(partial));
    }
    // The complete roster outlives all the incomplete ones recorded after it.
    EXPECT_EQ(store.LastCompleteRoster("主播"), complete);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    // Counted straight from the rosters table: only the newest 100 incomplete rosters remain, the
    // oldest checked at 10 + 150 - 100 = 60.
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*), min(checked_at) FROM rosters WHERE complete = 0",
                           -1, &count, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 100);
    EXPECT_EQ(sqlite3_column_int(count, 1), 10 + 150 - 100);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// ---- Versions -------------------------------------------------------------------------------

TEST_F(HistoryStoreTest, VersionOneFileIsBroughtToTheCurrentLayoutWithItsRows) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        // Lays out the version-one tables, then fills them with rows given by position.
        MigrateHistory(db, 0, 1);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO rankings VALUES(7, 'week', '2023-11-13', '2023-11-19', "
                               "1700000000, 'menu', 1, 2, 3, 30);"
                               "INSERT INTO ranking_viewers VALUES(7, 0, 1, '老王', 20);"
                               "INSERT INTO ranking_viewers VALUES(7, 1, 2, '小李', 10);"
                               "INSERT INTO rosters VALUES(3, 1700000001, 1);"
                               "INSERT INTO roster_administrators VALUES(3, 0, '9', '老王', "
                               "'2015-01-30');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The file is at version one on disk before any store opens it.
    ASSERT_EQ(Pragma(file_, "user_version"), 1);
    // Version-one rows come back under the empty account.
    const RankingRecord before{.account = "",
                               .period = "week",
                               .rangeFirst = "2023-11-13",
                               .rangeLast = "2023-11-19",
                               .finishedAt = 1'700'000'000,
                               .startedBy = "menu",
                               .complete = true,
                               .viewers = 2,
                               .gifts = 3,
                               .sum = 30,
                               .top = {{1, "老王", 20}, {2, "小李", 10}}};
    HistoryStore store(file_, Clock());
    EXPECT_EQ(store.LastRanking("", "week", "2023-11-13"), before);
    EXPECT_EQ(store.LastCompleteRoster(""),
              (RosterRecord{"", 1'700'000'001, true, {{"9", "老王", "2015-01-30"}}}));
    // Opening the file brought it to the current version.
    EXPECT_EQ(Pragma(file_, "user_version"), CurrentHistoryVersion());
    // Recording under 主播 adds a range of its own and leaves the migrated range under the empty
    // account alone.
    EXPECT_TRUE(store.Record(WeekRanking(1)));
    EXPECT_EQ(store.Ranges("", "week").size(), 1u);
    EXPECT_EQ(store.Ranges("主播", "week").size(), 1u);
    EXPECT_TRUE(store.TakeNotices().empty());
}

TEST_F(HistoryStoreTest, FileOfANewerVersionIsLeftAsItIs) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        // Lays out the tables from version 0, then marks the file one version above the current
        // one.
        MigrateHistory(db, 0);
        const std::string newer =
            "PRAGMA user_version = " + std::to_string(CurrentHistoryVersion() + 1);
        ASSERT_EQ(sqlite3_exec(db, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const auto size = fs::file_size(file_);
    const auto written = fs::last_write_time(file_);
    // The store refuses to open the file: one kCannotOpen notice mentions a newer version, the
    // size and write time are unchanged, and no log or shared-memory file is created beside it.
    const HistoryNotice notice = CannotOpenNotice();
    EXPECT_EQ(notice.path, file_);
    EXPECT_NE(notice.detail.find("newer roomdesk"), std::string::npos) << notice.detail;
    EXPECT_EQ(fs::file_size(file_), size);
    EXPECT_EQ(fs::last_write_time(file_), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// ---- Two processes at once ------------------------------------------------------------------

// Each round starts a new file from two processes at once: neither takes the other's first
// tables for another program's, nor gives up while the other turns the file to its log.
TEST_F(HistoryStoreTest, TwoProcessesRecordingAtOnceLoseNothing) {
    // Eight rounds repeat the race, each from a new file.
    constexpr int kRounds = 8;
    constexpr int kEach = 100;
    for (int round = 0; round < kRounds; ++round) {
        // The database, log and shared-memory files are removed, so each round starts from
        // nothing.
        fs::remove(file_);
        fs::remove(fs::path(file_) += "-wal");
        fs::remove(fs::path(file_) += "-shm");
        int start[2];
        // The pipe is the start signal: each child blocks reading it until every write end is
        // closed.
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int child = 0; child < 2; ++child) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                char go = 0;
                // Both start when the pipe closes, and record into the same range of a new file.
                if (::read(start[0], &go, 1) != 0) ::_exit(3);
                // Each child opens its own store after the signal, so both may find the file
                // missing and lay it out at once.
                HistoryStore store(file_, Clock());
                int failed = 0;
                for (int i = 0; i < kEach; ++i) {
                    // Seeds 2i and 2i + 1 never repeat across the children, so no ranking equals
                    // the one before it. All finish within 100 seconds of the clock, too young to
                    // be thinned, so every one must be kept.
                    RankingRecord ranking = WeekRanking(2 * i + child, 1'700'000'000 + i, 100);
                    ranking.startedBy = child == 0 ? "timer" : "command-line";
                    if (!store.Record(ranking)) ++failed;
                }
                ::_exit(failed == 0 && store.TakeNotices().empty() ? 0 : 1);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        HistoryStore store(file_);
        const std::vector<RecordedRange> ranges = store.Ranges("主播", "week");
        ASSERT_EQ(ranges.size(), 1u) << "round " << round;
        // Both children's 100 rankings land in the one range, giving 200 with none lost.
        EXPECT_EQ(ranges[0].rankings, 2 * kEach) << "round " << round;
    }
}

}  // namespace
}  // namespace roomdesk
