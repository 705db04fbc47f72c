/*
 * Turns what RoomState publishes into history records and writes them on a worker thread. Each
 * subscription callback converts its value to a record on the publishing thread and queues it
 * under mutex_. Run takes jobs one at a time and records each in a HistoryStore it owns, then
 * moves that store's notices into notices_. busy_ counts a job that has been taken but not yet
 * written, so Flush waits until the queue is empty and nothing is in flight.
 */
#include "history/history_recorder.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "text/encoding.h"

namespace roomdesk {

namespace {

std::int64_t Seconds(std::chrono::system_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

std::string StartName(RankStart start) {
    switch (start) {
        case RankStart::kMenu:
            return "menu";
        case RankStart::kTimer:
            return "timer";
        case RankStart::kFinishButton:
            return "finish-button";
        case RankStart::kCommandLine:
            return "command-line";
    }
    return "";
}

}  // namespace

RankingRecord RecordOf(const FinishedRanking& ranking) {
    RankingRecord record;
    record.account = AnsiToUtf8(ranking.account);
    record.period = std::string(ranking.period->name);
    record.rangeFirst = ranking.range.first;
    record.rangeLast = ranking.range.last;
    record.finishedAt = Seconds(ranking.finishedAt);
    record.startedBy = StartName(ranking.startedBy);
    record.complete = ranking.complete;
    record.viewers = static_cast<std::int64_t>(ranking.viewers.size());
    record.top.reserve(ranking.viewers.size());
    for (const RankedViewer& viewer : ranking.viewers) {
        // Each total is rounded to the nearest whole bean. The sum covers every viewer, not only
        // those the store keeps.
        const auto total = static_cast<std::int64_t>(std::llround(ToNumber(viewer.total)));
        record.sum += total;
        record.top.push_back({viewer.place, AnsiToUtf8(viewer.nickname), total});
    }
    // Integer division drops the remainder: a sum of 1250 gives 12 gifts.
    record.gifts = record.sum / 100;
    return record;
}

RosterRecord RecordOf(const CheckedRoster& roster) {
    RosterRecord record;
    record.account = AnsiToUtf8(roster.account);
    record.checkedAt = Seconds(roster.checkedAt);
    record.complete = roster.complete;
    for (const Administrator& admin : roster.administrators) {
        record.administrators.push_back(
            {AnsiToUtf8(admin.uid), AnsiToUtf8(admin.nickname), AnsiToUtf8(admin.date)});
    }
    return record;
}

HistoryRecorder::HistoryRecorder(RoomState& room, std::filesystem::path file, HistoryNow now)
    : file_(std::move(file)), now_(std::move(now)), thread_([this] { Run(); }) {
    const auto add = [this](Job job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        changed_.notify_all();
    };
    rankings_ = room.OnRanking([add](const FinishedRanking& ranking) { add(RecordOf(ranking)); });
    rosters_ = room.OnRoster([add](const CheckedRoster& roster) { add(RecordOf(roster)); });
}

HistoryRecorder::~HistoryRecorder() {
    // Unsubscribing comes before ending_ is set, so no job can be queued after the thread may have
    // returned.
    rankings_.Reset();
    rosters_.Reset();
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HistoryRecorder::Flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

std::vector<HistoryNotice> HistoryRecorder::TakeNotices() {
    const std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

void HistoryRecorder::Run() {
    // Opened here: a store serves the thread that made it.
    HistoryStore store(file_, now_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        // The wait ends on ending_ alone, but the thread returns only once the queue is empty.
        // Jobs still queued at ending are therefore recorded first.
        if (jobs_.empty()) return;  // ending, with everything recorded
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        // The lock is released during the write, so publishers, TakeNotices and Flush never wait
        // for the file.
        lock.unlock();
        std::visit([&store](const auto& record) { store.Record(record); }, job);
        std::vector<HistoryNotice> notices = store.TakeNotices();
        lock.lock();
        for (HistoryNotice& notice : notices) notices_.push_back(std::move(notice));
        --busy_;
        // busy_ has dropped, so Flush may now find nothing pending.
        changed_.notify_all();
    }
}

}  // namespace roomdesk
