// Keeps what the room finishes in the history: every ranking and roster check that RoomState
// publishes becomes a record of the history file, written on a thread of the recorder's own so
// that the thread publishing (the window's) never waits for the file.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "history/history_records.h"
#include "history/history_store.h"
#include "room/room_state.h"

namespace roomdesk {

// The record of a finished ranking, in UTF-8, with every viewer (the store keeps the first
// kKeptViewers). Each gift of the pages is a gift of 100 star beans, so the gifts are the sum's
// hundreds.
RankingRecord RecordOf(const FinishedRanking& ranking);
RosterRecord RecordOf(const CheckedRoster& roster);

class HistoryRecorder {
public:
    // Subscribes to `room`; the history is `file`, opened on the recorder's thread.
    HistoryRecorder(RoomState& room, std::filesystem::path file, HistoryNow now = {});
    // Unsubscribes, then records what was published before and ends the thread.
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // Waits until everything published so far is recorded (or could not be).
    void Flush();
    // What the history has to tell the owner (HistoryStore::TakeNotices), each notice once.
    std::vector<HistoryNotice> TakeNotices();

private:
    using Job = std::variant<RankingRecord, RosterRecord>;
    void Run();

    const std::filesystem::path file_;
    const HistoryNow now_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;                // guarded by mutex_
    std::size_t busy_ = 0;                // jobs taken and not yet recorded; guarded by mutex_
    bool ending_ = false;                 // guarded by mutex_
    std::vector<HistoryNotice> notices_;  // guarded by mutex_
    std::thread thread_;
    Subscription rankings_;  // after the thread: unsubscribed first
    Subscription rosters_;
};

}  // namespace roomdesk
