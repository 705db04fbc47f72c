#include "history/history_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

#include "history/history_schema.h"
#include "history/sqlite_handle.h"
#include "settings/atomic_file.h"
#include "settings/program_files.h"

namespace roomdesk {

namespace fs = std::filesystem;

namespace {

// How long a statement waits for another process's write to end, and how often BEGIN IMMEDIATE
// or the change to the write-ahead log is tried again when SQLite gives up waiting at once.
constexpr int kBusyTimeoutMs = 10'000;
constexpr int kBeginAttempts = 5;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kEveryRankingFor = kDay;
constexpr std::int64_t kHourlyRankingsFor = 90 * kDay;
constexpr std::int64_t kKeptRosters = 100;

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The local time `seconds` as YYYYMMDD-HHMMSS.
std::string Stamp(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path path = file;
    path += Utf8Path(suffix);
    return path;
}

// What a failure says about the file: damage moves it aside, anything else is a failure of
// this moment (a full disk, a read-only folder, a lock held too long).
bool IsDamage(const SqliteFailure& failure) {
    return failure.Primary() == SQLITE_CORRUPT || failure.Primary() == SQLITE_NOTADB;
}

// Rankings are equal when they differ at most in when they ended and what started them.
bool SameFigures(RankingRecord a, const RankingRecord& b) {
    a.finishedAt = b.finishedAt;
    a.startedBy = b.startedBy;
    return a == b;
}

bool SameFigures(RosterRecord a, const RosterRecord& b) {
    a.checkedAt = b.checkedAt;
    return a == b;
}

// The statements, by name; each is prepared once per connection.
constexpr const char* kLastRankingId =
    "SELECT id FROM rankings WHERE account = ?1 AND period = ?2 AND range_first = ?3 "
    "ORDER BY id DESC LIMIT 1";
constexpr const char* kCompleteRankingsUpTo =
    "SELECT id FROM rankings WHERE account = ?1 AND period = ?2 AND range_first = ?3 "
    "AND complete = 1 AND finished_at <= ?4 ORDER BY id DESC";
constexpr const char* kLastCompleteRankingId =
    "SELECT id FROM rankings WHERE account = ?1 AND period = ?2 AND range_first = ?3 "
    "AND complete = 1 ORDER BY id DESC LIMIT 1";
constexpr const char* kLatestRangeBefore =
    "SELECT range_first FROM rankings WHERE account = ?1 AND period = ?2 AND range_last < ?3 "
    "ORDER BY range_last DESC, range_first DESC LIMIT 1";
constexpr const char* kRanking =
    "SELECT account, period, range_first, range_last, finished_at, started_by, complete, "
    "viewers, gifts, sum FROM rankings WHERE id = ?1";
constexpr const char* kRankingViewers =
    "SELECT place, nickname, total FROM ranking_viewers WHERE ranking = ?1 ORDER BY position";
constexpr const char* kInsertRanking =
    "INSERT INTO rankings(account, period, range_first, range_last, finished_at, started_by, "
    "complete, viewers, gifts, sum) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
constexpr const char* kInsertViewer =
    "INSERT INTO ranking_viewers(ranking, position, place, nickname, total) "
    "VALUES(?1, ?2, ?3, ?4, ?5)";
// Of every range's rankings but its last, those finished from ?3 on: those older than ?2 all,
// and those older than ?1 but the last of their clock hour. Only the hours that hold such a
// ranking are read, each whole, so that an hour's last ranking may be younger than ?1 and its
// older ones still go. Over the whole file: a range that is recorded no more is thinned as it ages
// all the same.
constexpr const char* kThinRankings =
    "DELETE FROM rankings WHERE id IN (SELECT id FROM ("
    "  SELECT id, account, period, range_first, finished_at, max(id) OVER ("
    "    PARTITION BY account, period, range_first, finished_at / 3600) AS last_of_hour"
    "  FROM rankings WHERE finished_at >= ?3 / 3600 * 3600"
    "  AND finished_at < (?1 / 3600 + 1) * 3600) AS aged"
    " WHERE finished_at >= ?3 AND finished_at < ?1 AND (finished_at < ?2 OR id <> last_of_hour)"
    " AND id <> (SELECT max(id) FROM rankings AS r WHERE r.account = aged.account"
    "   AND r.period = aged.period AND r.range_first = aged.range_first))";
// Of every range's rankings but its last, those finished from ?2 on and older than ?1.
constexpr const char* kPruneRankings =
    "DELETE FROM rankings AS aged WHERE finished_at >= ?2 AND finished_at < ?1"
    " AND id <> (SELECT max(id) FROM rankings AS r WHERE r.account = aged.account"
    "   AND r.period = aged.period AND r.range_first = aged.range_first)";
constexpr const char* kRanges =
    "SELECT r.period, r.range_first, r.range_last, c.rankings, r.finished_at, r.viewers, r.sum "
    "FROM (SELECT max(id) AS last, count(*) AS rankings FROM rankings "
    "      WHERE account = ?1 AND (?2 = '' OR period = ?2) GROUP BY period, range_first) AS c "
    "JOIN rankings AS r ON r.id = c.last "
    "ORDER BY r.range_last DESC, r.range_first DESC, r.id DESC";
constexpr const char* kLastRosterId =
    "SELECT id FROM rosters WHERE account = ?1 ORDER BY id DESC LIMIT 1";
constexpr const char* kLastCompleteRosterId =
    "SELECT id FROM rosters WHERE account = ?1 AND complete = 1 ORDER BY id DESC LIMIT 1";
constexpr const char* kRoster = "SELECT account, checked_at, complete FROM rosters WHERE id = ?1";
constexpr const char* kRosterAdministrators =
    "SELECT uid, nickname, date FROM roster_administrators WHERE roster = ?1 ORDER BY position";
constexpr const char* kInsertRoster =
    "INSERT INTO rosters(account, checked_at, complete) VALUES(?1, ?2, ?3)";
constexpr const char* kInsertAdministrator =
    "INSERT INTO roster_administrators(roster, position, uid, nickname, date) "
    "VALUES(?1, ?2, ?3, ?4, ?5)";
// All but the account's last kKeptRosters checks (?2) and its last complete one.
constexpr const char* kThinRosters =
    "DELETE FROM rosters WHERE account = ?1 "
    "AND id < (SELECT id FROM rosters WHERE account = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2) "
    "AND id <> coalesce((SELECT max(id) FROM rosters WHERE account = ?1 AND complete = 1), 0)";

// How opening the file ended.
enum class Opening { kOpen, kMissing, kDamaged, kRefused, kFailed };

struct OpenOutcome {
    Opening opening;
    std::string detail;  // why, when not kOpen
};

// The user tables of the open file, sorted.
std::vector<std::string> TablesOf(sqlite3* db) {
    SqliteStatement tables(db,
                           "SELECT name FROM sqlite_schema WHERE type = 'table' "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    std::vector<std::string> names;
    while (tables.Step()) names.push_back(tables.Text(0));
    return names;
}

// Whether the open file is a history of ours this program may use as it is or after the steps
// of a newer layout: kOpen, kDamaged (another program's), or kRefused (a newer roomdesk's).
OpenOutcome Classify(sqlite3* db) {
    const std::int64_t application = QueryInt(db, "PRAGMA application_id");
    const std::int64_t version = QueryInt(db, "PRAGMA user_version");
    const std::vector<std::string> tables = TablesOf(db);
    if (application == 0) {
        // A new file, or one that a run stopped before its first step ended.
        if (tables.empty() && version == 0) return {Opening::kOpen, {}};
        return {Opening::kDamaged, "it holds the tables of another program"};
    }
    if (application != kHistoryApplicationId) {
        return {Opening::kDamaged,
                "it is another program's (application id " + std::to_string(application) + ")"};
    }
    if (version > CurrentHistoryVersion()) {
        return {Opening::kRefused, "it was made by a newer roomdesk (history version " +
                                       std::to_string(version) + "; this one knows up to " +
                                       std::to_string(CurrentHistoryVersion()) +
                                       "): it is left as it is and nothing is recorded in it"};
    }
    if (version < 1) return {Opening::kDamaged, "it has no history version"};
    if (tables != HistoryTables()) return {Opening::kDamaged, "its tables are not a history's"};
    return {Opening::kOpen, {}};
}

// Runs `sql`, waiting for another writer (the busy time-out) and trying again a few times where
// SQLite answers busy without waiting: while another connection recovers the write-ahead log or
// turns a new file to it, say.
void ExecuteWhenFree(sqlite3* db, const char* sql) {
    for (int attempt = 1;; ++attempt) {
        const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) return;
        if ((code & 0xff) != SQLITE_BUSY || attempt == kBeginAttempts) ThrowSqlite(db, code);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    }
}

// BEGIN IMMEDIATE: the write lock now.
void BeginImmediate(sqlite3* db) { ExecuteWhenFree(db, "BEGIN IMMEDIATE"); }

// The id the statement's first row gives, if it gives one.
std::optional<std::int64_t> IdOf(SqliteStatement& statement) {
    return statement.Step() ? std::optional(statement.Int(0)) : std::nullopt;
}

void RollBackIfOpen(sqlite3* db) {
    if (db != nullptr && sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace

struct HistoryStore::Impl {
    fs::path file;
    HistoryNow now;
    SqliteConnection db;
    std::map<const char*, SqliteStatement> statements;  // by their text's address
    // The time of this connection's last retention, once committed, and of the one under way.
    std::optional<std::int64_t> thinnedAt;
    std::optional<std::int64_t> pendingThinnedAt;
    bool checkOnOpen = false;  // a statement met damage: the next opening checks the whole file
    bool blocked = false;      // a newer file or a link: never opened by this store
    bool toldCannotRecord = false;
    bool toldCannotOpen = false;
    std::vector<HistoryNotice> notices;

    SqliteStatement& Prepared(const char* sql) {
        auto found = statements.find(sql);
        if (found == statements.end()) {
            found = statements.try_emplace(sql, db.get(), sql).first;
        } else {
            found->second.Reset();
        }
        return found->second;
    }

    // Leaves no statement holding a read of the file between calls.
    void ResetStatements() {
        for (auto& [sql, statement] : statements) statement.Reset();
    }

    // Closes the connection; `asFound` leaves the file and its write-ahead log as they are,
    // without the checkpoint that the last connection runs as it closes.
    void Close(bool asFound = false) {
        RollBackIfOpen(db.get());
        if (asFound && db)
            sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        statements.clear();
        db.reset();
        thinnedAt.reset();
    }

    void Tell(HistoryNotice::Kind kind, std::string detail) {
        bool& told = kind == HistoryNotice::Kind::kCannotRecord ? toldCannotRecord : toldCannotOpen;
        if (told) return;
        told = true;
        notices.push_back({kind, file, std::move(detail)});
    }

    // Opens the file as it stands (creating it first when `create` is set), checks that it is
    // a history of ours and brings it to the current layout.
    OpenOutcome TryOpen(bool create) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(file, error);
        if (fs::is_symlink(status)) {
            return {Opening::kRefused, "a link stands in its place, and links are not followed"};
        }
        if (!fs::exists(status)) {
            if (!create) return {Opening::kMissing, {}};
            if (!CreateMissingFolders(file.parent_path())) {
                return {Opening::kFailed, std::generic_category().message(errno)};
            }
        }
        if (create) {
            // Made here, owner-only and never through a link, so that SQLite opens a file that
            // exists: its write-ahead log and shared memory then take the file's mode.
            const int made = AppendDurably(file, "");
            if (made == ELOOP) {
                return {Opening::kRefused,
                        "a link stands in its place, and links are not followed"};
            }
            if (made != 0) return {Opening::kFailed, std::generic_category().message(made)};
        }
        sqlite3* raw = nullptr;
        const int code = sqlite3_open_v2(PathText(file).c_str(), &raw,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        db.reset(raw);
        if (code == SQLITE_CANTOPEN_SYMLINK) {
            Close();
            return {Opening::kRefused, "a link stands in its place, and links are not followed"};
        }
        if (code != SQLITE_OK) {
            std::string detail = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
            Close();
            return {Opening::kFailed, std::move(detail)};
        }
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
        OpenOutcome outcome;
        try {
            outcome = Prepare();
        } catch (const SqliteFailure& failure) {
            outcome = {IsDamage(failure) ? Opening::kDamaged : Opening::kFailed, failure.message};
        }
        if (outcome.opening != Opening::kOpen) Close(true);
        return outcome;
    }

    OpenOutcome Prepare() {
        sqlite3* connection = db.get();
        // Read in one snapshot: another process may be starting the same file meanwhile, and
        // its tables without its application id are no other program's.
        Execute(connection, "BEGIN");
        OpenOutcome classified = Classify(connection);
        Execute(connection, "COMMIT");
        if (classified.opening != Opening::kOpen) return classified;
        if (checkOnOpen) {
            SqliteStatement check(connection, "PRAGMA quick_check(1)");
            if (check.Step() && check.Text(0) != "ok") return {Opening::kDamaged, check.Text(0)};
            checkOnOpen = false;
        }
        // Several processes at once: readers beside one writer, and a commit that waits for the
        // disk only at a checkpoint (a crash may lose the last commits, never the file).
        ExecuteWhenFree(connection, "PRAGMA journal_mode = WAL");
        Execute(connection, "PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
        // A file of the current layout is opened without a write, so that a board reads a file
        // it may not write. Another process may be starting the same file: the layout is read
        // again under the write lock, and only this one's steps run.
        if (QueryInt(connection, "PRAGMA user_version") == CurrentHistoryVersion()) {
            return {Opening::kOpen, {}};
        }
        BeginImmediate(connection);
        OpenOutcome checked = Classify(connection);
        if (checked.opening == Opening::kOpen) {
            const auto version = static_cast<int>(QueryInt(connection, "PRAGMA user_version"));
            if (version < CurrentHistoryVersion()) MigrateHistory(connection, version);
        }
        if (checked.opening == Opening::kOpen) {
            Execute(connection, "COMMIT");
        } else {
            RollBackIfOpen(connection);
        }
        return checked;
    }

    // Moves the file aside (its write-ahead log with it, its shared memory removed, before the
    // file, so that no new file meets the old log): true when a new file may be started.
    bool MoveAside(const std::string& why) {
        Close(true);
        const std::string base = ".damaged-" + Stamp(now());
        fs::path aside = WithSuffix(file, base);
        std::error_code error;
        for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n) {
            aside = WithSuffix(file, base + "-" + std::to_string(n));
        }
        const fs::path log = WithSuffix(file, "-wal");
        if (fs::exists(fs::symlink_status(log, error))) {
            fs::rename(log, WithSuffix(aside, "-wal"), error);
        }
        fs::remove(WithSuffix(file, "-shm"), error);
        fs::rename(file, aside, error);
        if (error) {
            blocked = true;
            Tell(HistoryNotice::Kind::kCannotOpen,
                 "it is damaged or foreign (" + why +
                     ") and could not be moved aside: " + error.message());
            return false;
        }
        notices.push_back({HistoryNotice::Kind::kMovedAside, aside, why});
        return true;
    }

    // Opens the file unless it is open: true when it is. A damaged or foreign file is moved
    // aside and, when `create` is set, a new one started; each failure is told once.
    bool Open(bool create) {
        if (db) return true;
        if (blocked) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const OpenOutcome outcome = TryOpen(create);
            switch (outcome.opening) {
                case Opening::kOpen:
                    return true;
                case Opening::kMissing:
                    return false;
                case Opening::kDamaged:
                    if (!MoveAside(outcome.detail)) return false;
                    if (!create) return false;
                    continue;
                case Opening::kRefused:
                    blocked = true;
                    Tell(HistoryNotice::Kind::kCannotOpen, outcome.detail);
                    return false;
                case Opening::kFailed:
                    Tell(create ? HistoryNotice::Kind::kCannotRecord
                                : HistoryNotice::Kind::kCannotOpen,
                         outcome.detail);
                    return false;
            }
        }
        return false;
    }

    // Runs `work` in one transaction (BEGIN IMMEDIATE for a write): damage met on the way moves
    // the file aside and runs it again in a new one; false when it did not run to its end.
    template <typename Work>
    bool Run(bool write, const Work& work) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Open(write)) return false;
            try {
                if (write) {
                    BeginImmediate(db.get());
                } else {
                    Execute(db.get(), "BEGIN");
                }
                work();
                ResetStatements();
                Execute(db.get(), "COMMIT");
                return true;
            } catch (const SqliteFailure& failure) {
                ResetStatements();
                RollBackIfOpen(db.get());
                if (IsDamage(failure) && attempt < 2) {
                    // Confirmed on a connection of its own, in case another process moved the
                    // file aside meanwhile and this connection still reads the old one.
                    Close(true);
                    checkOnOpen = true;
                    continue;
                }
                Tell(write ? HistoryNotice::Kind::kCannotRecord : HistoryNotice::Kind::kCannotOpen,
                     failure.message);
                return false;
            }
        }
        return false;
    }

    RankingRecord LoadRanking(std::int64_t id) {
        RankingRecord ranking;
        SqliteStatement& row = Prepared(kRanking).Bind(1, id);
        if (!row.Step()) return ranking;
        ranking.account = row.Text(0);
        ranking.period = row.Text(1);
        ranking.rangeFirst = row.Text(2);
        ranking.rangeLast = row.Text(3);
        ranking.finishedAt = row.Int(4);
        ranking.startedBy = row.Text(5);
        ranking.complete = row.Int(6) != 0;
        ranking.viewers = row.Int(7);
        ranking.gifts = row.Int(8);
        ranking.sum = row.Int(9);
        SqliteStatement& viewers = Prepared(kRankingViewers).Bind(1, id);
        while (viewers.Step()) {
            ranking.top.push_back(
                {static_cast<int>(viewers.Int(0)), viewers.Text(1), viewers.Int(2)});
        }
        return ranking;
    }

    RosterRecord LoadRoster(std::int64_t id) {
        RosterRecord roster;
        SqliteStatement& row = Prepared(kRoster).Bind(1, id);
        if (!row.Step()) return roster;
        roster.account = row.Text(0);
        roster.checkedAt = row.Int(1);
        roster.complete = row.Int(2) != 0;
        SqliteStatement& administrators = Prepared(kRosterAdministrators).Bind(1, id);
        while (administrators.Step()) {
            roster.administrators.push_back(
                {administrators.Text(0), administrators.Text(1), administrators.Text(2)});
        }
        return roster;
    }

    std::optional<std::int64_t> LastRankingId(const std::string& account, const std::string& period,
                                              const std::string& rangeFirst) {
        return IdOf(Prepared(kLastRankingId).Bind(1, account).Bind(2, period).Bind(3, rangeFirst));
    }

    void RecordRanking(const RankingRecord& ranking) {
        const auto last = LastRankingId(ranking.account, ranking.period, ranking.rangeFirst);
        if (last && SameFigures(LoadRanking(*last), ranking)) return;
        Prepared(kInsertRanking)
            .Bind(1, ranking.account)
            .Bind(2, ranking.period)
            .Bind(3, ranking.rangeFirst)
            .Bind(4, ranking.rangeLast)
            .Bind(5, ranking.finishedAt)
            .Bind(6, ranking.startedBy)
            .Bind(7, std::int64_t{ranking.complete})
            .Bind(8, ranking.viewers)
            .Bind(9, ranking.gifts)
            .Bind(10, ranking.sum)
            .Run();
        const std::int64_t id = sqlite3_last_insert_rowid(db.get());
        for (std::size_t position = 0; position < ranking.top.size(); ++position) {
            const HistoryViewer& viewer = ranking.top[position];
            Prepared(kInsertViewer)
                .Bind(1, id)
                .Bind(2, static_cast<std::int64_t>(position))
                .Bind(3, std::int64_t{viewer.place})
                .Bind(4, viewer.nickname)
                .Bind(5, viewer.total)
                .Run();
        }
        const std::int64_t at = now();
        // The first record of this connection looks at every ranking; a later one only at those
        // that grew older than a day or than 90 days since the one before. What retention keeps
        // depends on the rankings and the time alone, whenever it runs.
        const auto since = [&](std::int64_t age) {
            return thinnedAt ? *thinnedAt - age : std::numeric_limits<std::int64_t>::min();
        };
        Prepared(kThinRankings)
            .Bind(1, at - kEveryRankingFor)
            .Bind(2, at - kHourlyRankingsFor)
            .Bind(3, since(kEveryRankingFor))
            .Run();
        Prepared(kPruneRankings)
            .Bind(1, at - kHourlyRankingsFor)
            .Bind(2, since(kHourlyRankingsFor))
            .Run();
        pendingThinnedAt = at;
    }

    void RecordRoster(const RosterRecord& roster) {
        const auto last = IdOf(Prepared(kLastRosterId).Bind(1, roster.account));
        if (last && SameFigures(LoadRoster(*last), roster)) return;
        Prepared(kInsertRoster)
            .Bind(1, roster.account)
            .Bind(2, roster.checkedAt)
            .Bind(3, std::int64_t{roster.complete})
            .Run();
        const std::int64_t id = sqlite3_last_insert_rowid(db.get());
        for (std::size_t position = 0; position < roster.administrators.size(); ++position) {
            const HistoryAdministrator& administrator = roster.administrators[position];
            Prepared(kInsertAdministrator)
                .Bind(1, id)
                .Bind(2, static_cast<std::int64_t>(position))
                .Bind(3, administrator.uid)
                .Bind(4, administrator.nickname)
                .Bind(5, administrator.date)
                .Run();
        }
        Prepared(kThinRosters).Bind(1, roster.account).Bind(2, kKeptRosters - 1).Run();
    }
};

HistoryStore::HistoryStore(std::filesystem::path file, HistoryNow now)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
    impl_->now = now ? std::move(now) : HistoryNow(SystemNow);
}

HistoryStore::~HistoryStore() { impl_->Close(); }

bool HistoryStore::Record(const RankingRecord& ranking) {
    impl_->pendingThinnedAt.reset();
    bool recorded = false;
    if (ranking.top.size() <= kKeptViewers) {
        recorded = impl_->Run(true, [&] { impl_->RecordRanking(ranking); });
    } else {
        RankingRecord kept = ranking;
        kept.top.resize(kKeptViewers);
        recorded = impl_->Run(true, [&] { impl_->RecordRanking(kept); });
    }
    if (recorded && impl_->pendingThinnedAt) impl_->thinnedAt = impl_->pendingThinnedAt;
    return recorded;
}

bool HistoryStore::Record(const RosterRecord& roster) {
    return impl_->Run(true, [&] { impl_->RecordRoster(roster); });
}

std::vector<RecordedRange> HistoryStore::Ranges(const std::string& account,
                                                const std::string& period) {
    std::vector<RecordedRange> ranges;
    impl_->Run(false, [&] {
        ranges.clear();
        SqliteStatement& rows = impl_->Prepared(kRanges).Bind(1, account).Bind(2, period);
        while (rows.Step()) {
            ranges.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Int(3), rows.Int(4),
                              rows.Int(5), rows.Int(6)});
        }
    });
    return ranges;
}

std::optional<RankingRecord> HistoryStore::LastRanking(const std::string& account,
                                                       const std::string& period,
                                                       const std::string& rangeFirst) {
    std::optional<RankingRecord> found;
    impl_->Run(false, [&] {
        found.reset();
        if (const auto id = impl_->LastRankingId(account, period, rangeFirst)) {
            found = impl_->LoadRanking(*id);
        }
    });
    return found;
}

std::optional<RankingRecord> HistoryStore::PreviousRanking(const RankingRecord& ranking) {
    std::optional<RankingRecord> found;
    impl_->Run(false, [&] {
        found.reset();
        SqliteStatement& ids = impl_->Prepared(kCompleteRankingsUpTo)
                                   .Bind(1, ranking.account)
                                   .Bind(2, ranking.period)
                                   .Bind(3, ranking.rangeFirst)
                                   .Bind(4, ranking.finishedAt);
        while (ids.Step()) {
            RankingRecord earlier = impl_->LoadRanking(ids.Int(0));
            if (!SameFigures(earlier, ranking)) {
                found = std::move(earlier);
                return;
            }
        }
    });
    return found;
}

std::optional<RankingRecord> HistoryStore::LastOfPreviousRange(const std::string& account,
                                                               const std::string& period,
                                                               const std::string& rangeFirst) {
    std::optional<RankingRecord> found;
    impl_->Run(false, [&] {
        found.reset();
        SqliteStatement& range = impl_->Prepared(kLatestRangeBefore)
                                     .Bind(1, account)
                                     .Bind(2, period)
                                     .Bind(3, rangeFirst);
        if (!range.Step()) return;
        const std::string first = range.Text(0);
        const auto id = IdOf(impl_->Prepared(kLastCompleteRankingId)
                                 .Bind(1, account)
                                 .Bind(2, period)
                                 .Bind(3, first));
        if (id) found = impl_->LoadRanking(*id);
    });
    return found;
}

std::optional<RosterRecord> HistoryStore::LastCompleteRoster(const std::string& account) {
    std::optional<RosterRecord> found;
    impl_->Run(false, [&] {
        found.reset();
        if (const auto id = IdOf(impl_->Prepared(kLastCompleteRosterId).Bind(1, account))) {
            found = impl_->LoadRoster(*id);
        }
    });
    return found;
}

std::vector<HistoryNotice> HistoryStore::TakeNotices() { return std::exchange(impl_->notices, {}); }

}  // namespace roomdesk
