// The history file (history.sqlite): every finished ranking and roster check of the room, kept
// by SQLite so that the window and the command line may record at the same time.
//
// Thread rules: one HistoryStore per thread; several processes (and several stores) may use one
// file at once.
//
// A range is known by its account, period and first day (rangeFirst). Of each range the last
// ranking is always kept; of its earlier ones, those of the last 24 hours all, older ones only
// the last of each clock hour, and none older than 90 days. Of each account the last 100 roster
// checks are kept, and its last complete one whatever its age.
//
// Files: the history file is created owner-only (0600), with its folders (0700); a link in its
// place is never followed. A file that is no history of ours (damaged, truncated, another
// program's) is moved aside to `<file>.damaged-<YYYYMMDD-HHMMSS>` and a new one started; a file
// of a newer roomdesk is left as it is and nothing is recorded in it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"

namespace roomdesk {

// What the store has to tell its owner, once each: a front end says it where it can.
struct HistoryNotice {
    enum class Kind {
        kMovedAside,    // damaged, truncated or foreign: moved to `path`; a new file started
        kCannotRecord,  // a record could not be written (a read-only folder, a full disk, ...)
        kCannotOpen,    // no history could be opened or started at all
    };
    Kind kind;
    std::filesystem::path path;  // the file moved aside, or the history file
    std::string detail;          // what the system or SQLite said, UTF-8
};

using HistoryNow = std::function<std::int64_t()>;  // seconds since 1970 (UTC)

class HistoryStore {
public:
    // The history at `file`, opened when first used; no file is created before the first record.
    // `now` gives the time retention measures ages against: the system's clock unless given.
    explicit HistoryStore(std::filesystem::path file, HistoryNow now = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Records a finished ranking unless it equals the last recorded one of the same account,
    // period and range (equal: in everything but finishedAt and startedBy); prunes what retention
    // lets go. Of `top`, the first kKeptViewers are kept. False when it could not be recorded.
    bool Record(const RankingRecord& ranking);
    bool Record(const RosterRecord& roster);

    // The recorded ranges of the account, of one period when `period` is not empty: newest
    // first, by their last day, then their first day.
    std::vector<RecordedRange> Ranges(const std::string& account, const std::string& period);
    // The last recorded ranking of that range.
    std::optional<RankingRecord> LastRanking(const std::string& account, const std::string& period,
                                             const std::string& rangeFirst);
    // The last complete ranking of the same account, period and range, finished no later than
    // `ranking`, that differs from it: what a ranking's movement is measured against.
    std::optional<RankingRecord> PreviousRanking(const RankingRecord& ranking);
    // The last complete ranking of the period's latest range that ended before `rangeFirst`
    // (none when that range holds no complete one): the previous range's board.
    std::optional<RankingRecord> LastOfPreviousRange(const std::string& account,
                                                     const std::string& period,
                                                     const std::string& rangeFirst);
    // The last complete roster check of the account.
    std::optional<RosterRecord> LastCompleteRoster(const std::string& account);

    // What happened that the owner has not been told yet: each move aside once, and the failure
    // to record (or to open) once for the store's life, however often it recurs.
    std::vector<HistoryNotice> TakeNotices();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace roomdesk
