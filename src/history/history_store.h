// The history file (history.sqlite): every finished ranking and roster check of the room, kept
// by SQLite so that the window and the command line may record at the same time.
//
// Thread rules: one HistoryStore per thread; several processes (and several stores) may use one
// file at once.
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
        kMovedAside,     // the file was damaged, truncated or foreign: moved to `path`, a new one started
        kCannotRecord,   // a record could not be written (a read-only folder, a full disk, ...)
        kCannotOpen,     // no history could be opened or started at all
    };
    Kind kind;
    std::filesystem::path path;  // the file moved aside, or the history file
    std::string detail;          // what the system or SQLite said, UTF-8
};

using HistoryNow = std::function<std::int64_t()>;  // seconds since 1970 (UTC)

class HistoryStore {
public:
    // Opens (or starts) the history at `file`; nothing is written until the first record.
    explicit HistoryStore(std::filesystem::path file, HistoryNow now = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Records a finished ranking unless it equals the last recorded one of the same account,
    // period and range; prunes what retention lets go. False when it could not be recorded.
    bool Record(const RankingRecord& ranking);
    bool Record(const RosterRecord& roster);

    // The recorded ranges of the account, newest first; of one period when `period` is not empty.
    std::vector<RecordedRange> Ranges(const std::string& account, const std::string& period);
    // The last recorded ranking of that range.
    std::optional<RankingRecord> LastRanking(const std::string& account, const std::string& period,
                                             const std::string& rangeFirst);
    // The last complete ranking of the same account, period and range recorded before `ranking`
    // that differs from it: what a ranking's movement is measured against.
    std::optional<RankingRecord> PreviousRanking(const RankingRecord& ranking);
    // The last complete ranking of the period's range that ended before `rangeFirst`.
    std::optional<RankingRecord> LastOfPreviousRange(const std::string& account,
                                                     const std::string& period,
                                                     const std::string& rangeFirst);
    // The last complete roster check of the account.
    std::optional<RosterRecord> LastCompleteRoster(const std::string& account);

    // What happened that the owner has not been told yet, each notice given once.
    std::vector<HistoryNotice> TakeNotices();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace roomdesk
