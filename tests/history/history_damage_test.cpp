/*
 * Checks what HistoryStore does with a history file it cannot use as it is. When recording meets a
 * damaged or foreign file, the store moves it aside byte for byte under a timestamped name and
 * starts a fresh file. When a query meets such a file, the store only moves it aside. A symbolic
 * link in the file's place, a read-only folder and a full disk each give exactly one notice and
 * leave what was there. The small helpers read and write raw bytes, read permission bits, list a
 * folder in sorted order and run SQL straight through SQLite.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "history/history_schema.h"
#include "history/history_store.h"
#include "history_fixture.h"

namespace roomdesk {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    // Reads the whole file in binary, so zero bytes and line endings survive the comparisons.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned ModeOf(const fs::path& path) {
    // lstat, not stat, so a symbolic link reports on itself. Masking with 07777 keeps the
    // permission and special bits and drops the file type.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    // Sorted, so comparisons do not depend on the order in which the directory yields entries.
    std::sort(names.begin(), names.end());
    return names;
}

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates the file if it does not exist, which the cases rely on to make a
    // database from nothing.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

using HistoryDamageTest = HistoryFolder;

TEST_F(HistoryDamageTest, DamagedOrForeignFileIsMovedAsideAndANewOneStarted) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    // Each case builds a file in the history's place that the store must refuse. The cases cover
    // non-database bytes, damaged databases of the store's own making, and valid databases that
    // are not a history.
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const fs::path& file) {
             std::string bytes;
             // 10,000 deterministic bytes with values 0 to 250 and no database header.
             for (int i = 0; i < 10'000; ++i) bytes += static_cast<char>((i * 7919) % 251);
             PutFile(file, bytes);
         }},
        {"a text file", [](const fs::path& file) { PutFile(file, "[设置]\n帐号=owner\n"); }},
        {"a truncated history",
         [this](const fs::path& file) {
             {
                 HistoryStore store(file, Clock());
                 for (int i = 0; i < 50; ++i) ASSERT_TRUE(store.Record(WeekRanking(i, now_, 100)));
             }
             // Fifty rankings of 100 viewers each make the file larger than 40,000 bytes. Cutting
             // it to three 4096-byte pages plus 100 bytes leaves a database that ends part-way
             // through a page.
             ASSERT_GT(fs::file_size(file), 40'000u);
             fs::resize_file(file, 3 * 4096 + 100);
         }},
        {"a history whose pages after the first are overwritten",
         [this](const fs::path& file) {
             {
                 HistoryStore store(file, Clock());
                 for (int i = 0; i < 50; ++i) ASSERT_TRUE(store.Record(WeekRanking(i, now_, 100)));
             }
             std::string bytes = FileBytes(file);
             ASSERT_GT(bytes.size(), 40'000u);
             // The first page, with the layout, stays: the damage is met by the record itself.
             std::fill(bytes.begin() + 4096, bytes.end(), '\x5a');
             PutFile(file, bytes);
         }},
        {"another program's database",
         [](const fs::path& file) {
             // A valid database whose application_id is not the history's own.
             RunSql(file, "PRAGMA application_id = 1234; CREATE TABLE notes(text);");
         }},
        {"another program's empty database",
         [](const fs::path& file) { RunSql(file, "PRAGMA application_id = 1234;"); }},
        {"tables of another program",
         [](const fs::path& file) {
             // No application_id, but a table with the history's table name and another program's
             // column.
             RunSql(file, "CREATE TABLE rankings(x); INSERT INTO rankings VALUES(1);");
         }},
        {"a history without its tables",
         [](const fs::path& file) {
             // The history's own application_id and a version number, yet none of its tables.
             const std::string ours =
                 "PRAGMA application_id = " + std::to_string(kHistoryApplicationId) +
                 "; PRAGMA user_version = 2;";
             RunSql(file, ours.c_str());
         }},
    };
    // The aside name is the history's name, then ".damaged-", eight digits, a dash and six digits.
    const std::regex asideName(std::string(kHistoryName) + R"(\.damaged-\d{8}-\d{6})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, since the previous case leaves a moved-aside file
        // and a new history behind.
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        c.make(file_);
        // An ASSERT inside a make function only returns from that lambda, so the fatal failure is
        // checked here to stop the test.
        if (HasFatalFailure()) return;
        // Kept to prove that the moved-aside file is the damaged one, unchanged.
        const std::string before = FileBytes(file_);

        HistoryStore store(file_, Clock());
        const RankingRecord ranking = WeekRanking(1000);
        EXPECT_TRUE(store.Record(ranking));
        // Two records, yet one notice: the file is moved aside once, and the second record goes
        // into the new file.
        EXPECT_TRUE(store.Record(WeekRanking(1001)));
        const std::vector<HistoryNotice> notices = store.TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, HistoryNotice::Kind::kMovedAside);
        EXPECT_TRUE(std::regex_match(notices[0].path.filename().native(), asideName))
            << notices[0].path;
        EXPECT_EQ(notices[0].path.parent_path(), folder_);
        EXPECT_FALSE(notices[0].detail.empty());
        // Compared with == rather than EXPECT_EQ, so a failure does not print thousands of bytes.
        EXPECT_TRUE(FileBytes(notices[0].path) == before) << "the damaged file is changed";
        // Seeds 1000 and 1001 differ, so both rankings are kept in the new file.
        EXPECT_EQ(store.Ranges("主播", "week").at(0).rankings, 2);
        // The new file is readable and writable by its owner only.
        EXPECT_EQ(ModeOf(file_), 0600u);
        // TakeNotices empties the list, so a second call finds nothing.
        EXPECT_TRUE(store.TakeNotices().empty());
    }
}

TEST_F(HistoryDamageTest, DamagedFileMetByAQueryIsMovedAsideWithoutANewOne) {
    // Two pages of one repeated byte, with no database header.
    PutFile(file_, std::string(8192, '\x5a'));
    PutFile(fs::path(file_) += "-wal", "an old log");
    PutFile(fs::path(file_) += "-shm", "old shared memory");
    HistoryStore store(file_, Clock());
    // The query finds nothing and moves the file aside, but starts no new one.
    EXPECT_FALSE(store.LastRanking("主播", "week", "2023-11-13"));
    const std::vector<HistoryNotice> notices = store.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, HistoryNotice::Kind::kMovedAside);
    const std::string aside = notices[0].path.filename().native();
    // Afterwards only the moved-aside file and its log remain. The log sits beside it under the
    // same name plus "-wal", and the shared-memory file is gone.
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{aside, aside + "-wal"}));
    EXPECT_EQ(FileBytes(folder_ / (aside + "-wal")), "an old log");
}

TEST_F(HistoryDamageTest, NewFilesAreOwnerOnly) {
    // A zero umask keeps the process mask from hiding the modes the store sets itself. It is
    // restored before the ASSERT, so a failure cannot leave it at zero.
    const mode_t saved = ::umask(0);
    HistoryStore store(folder_ / "new" / kHistoryName, Clock());
    const bool recorded = store.Record(WeekRanking(1));
    ::umask(saved);
    ASSERT_TRUE(recorded);
    // The store creates the missing folder, with access for its owner only.
    EXPECT_EQ(ModeOf(folder_ / "new"), 0700u);
    for (const std::string& name : Entries(folder_ / "new")) {
        EXPECT_EQ(ModeOf(folder_ / "new" / name), 0600u) << name;
    }
    // Recording leaves the database with its WAL and shared-memory files beside it.
    EXPECT_EQ(
        Entries(folder_ / "new"),
        (std::vector<std::string>{"history.sqlite", "history.sqlite-shm", "history.sqlite-wal"}));
}

TEST_F(HistoryDamageTest, LinkInTheFilesPlaceIsNotFollowed) {
    // Both a dangling link and a link to an existing file are tried, and the store must refuse
    // either without writing through it.
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "to a file" : "to nothing");
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        const fs::path target = folder_ / "elsewhere";
        if (targetExists) PutFile(target, "someone's file");
        fs::create_symlink(target, file_);
        // The store opens nothing. Its notice mentions the link, the link stays, and the target
        // keeps its bytes or stays absent.
        const HistoryNotice notice = CannotOpenNotice();
        EXPECT_NE(notice.detail.find("link"), std::string::npos) << notice.detail;
        EXPECT_TRUE(fs::is_symlink(file_));
        EXPECT_EQ(fs::exists(target), targetExists);
        if (targetExists) {
            EXPECT_EQ(FileBytes(target), "someone's file");
        }
        // No other file appears: only the link, plus the target when it exists.
        EXPECT_EQ(Entries(folder_).size(), targetExists ? 2u : 1u);
    }
}

TEST_F(HistoryDamageTest, ReadOnlyFolderFailsOnceAndKeepsTheFile) {
    for (const bool withHistory : {false, true}) {
        SCOPED_TRACE(withHistory ? "a history in it" : "an empty folder");
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        if (withHistory) {
            HistoryStore store(file_, Clock());
            ASSERT_TRUE(store.Record(WeekRanking(1)));
        }
        const std::vector<std::string> entries = Entries(folder_);
        const std::string before = withHistory ? FileBytes(file_) : "";
        // Read and execute only, so nothing can be created or renamed in the folder.
        fs::permissions(folder_, fs::perms(0500));
        // Root writes regardless of permission bits, so the expectations below cannot hold for
        // root.
        if (::access(folder_.c_str(), W_OK) == 0) {
            GTEST_SKIP() << "permission bits do not stop this user's writes (root)";
        }
        HistoryStore store(file_, Clock());
        // Two failed records give one kCannotRecord notice, not one per attempt.
        EXPECT_FALSE(store.Record(WeekRanking(2)));
        EXPECT_FALSE(store.Record(WeekRanking(3)));
        std::vector<HistoryNotice> notices = store.TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, HistoryNotice::Kind::kCannotRecord);
        EXPECT_EQ(notices[0].path, file_);
        EXPECT_FALSE(notices[0].detail.empty());
        // The folder's listing and the old file's bytes are unchanged.
        EXPECT_EQ(Entries(folder_), entries);
        if (withHistory) {
            EXPECT_EQ(FileBytes(file_), before);
        }
        // Write permission is restored so the next round's remove_all can clear the folder.
        fs::permissions(folder_, fs::perms(0700));
    }
}

// Lowers the file-size limit of the process, so that a write fails part-way, as on a full
// disk, also when running as root.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. SIGXFSZ is ignored first, because its default action ends
    // the process when a write passes the limit. With the signal ignored, the write fails with an
    // error the store sees.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the saved limit, then the earlier handler, so later writes in the same process are
    // unaffected.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    // Not copyable, so the limit and the handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(HistoryDamageTest, FullDiskFailsOnceAndKeepsWhatWasRecorded) {
    HistoryStore store(file_, Clock());
    ASSERT_TRUE(store.Record(WeekRanking(1, now_, 100)));
    {
        // With a 64 KiB limit, some record within the loop must fail as the file grows.
        const FileSizeLimit limit(rlim_t{64} * 1024);
        for (int i = 2; i < 40; ++i) {
            // Records until one fails; which record fails depends on how pages fill, so the loop
            // only stops there.
            if (!store.Record(WeekRanking(i, now_, 100))) break;
        }
        // Further records fail too, yet the notice list holds a single kCannotRecord.
        EXPECT_FALSE(store.Record(WeekRanking(100, now_, 100)));
    }
    std::vector<HistoryNotice> notices = store.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, HistoryNotice::Kind::kCannotRecord);
    // Room again: the same file records on, nothing was moved aside.
    EXPECT_TRUE(store.Record(WeekRanking(101, now_, 100)));
    // The ranking recorded after the limit is lifted is the last one read back from the same file.
    EXPECT_EQ(store.LastRanking("主播", "week", "2023-11-13"), WeekRanking(101, now_, 100));
    EXPECT_TRUE(store.TakeNotices().empty());
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"history.sqlite", "history.sqlite-shm",
                                                          "history.sqlite-wal"}));
}

}  // namespace
}  // namespace roomdesk
