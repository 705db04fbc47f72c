// What the history keeps: a finished ranking of one period and range, and a roster check, as
// values in UTF-8 (whatever the program's code page), for one account.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace roomdesk {

// How many viewers of a ranking are kept: its first places.
inline constexpr std::size_t kKeptViewers = 100;

struct HistoryViewer {
    int place;  // from 1 among the viewers
    std::string nickname;
    std::int64_t total;  // star beans

    bool operator==(const HistoryViewer&) const = default;
};

struct RankingRecord {
    std::string account;     // the nickname that logged in; two accounts never mix
    std::string period;      // RankPeriod::name: "day", "week", "month", "quarter"
    std::string rangeFirst;  // the period's days the site was asked for, YYYY-MM-DD
    std::string rangeLast;
    std::int64_t finishedAt = 0;  // seconds since 1970 (UTC)
    std::string startedBy;        // "menu", "timer", "finish-button", "command-line"
    bool complete = false;
    std::int64_t viewers = 0;  // every viewer of the ranking, not only those kept
    std::int64_t gifts = 0;
    std::int64_t sum = 0;            // star beans of every viewer
    std::vector<HistoryViewer> top;  // the first kKeptViewers places, in ranking order

    bool operator==(const RankingRecord&) const = default;
};

struct HistoryAdministrator {
    std::string uid;
    std::string nickname;
    std::string date;

    bool operator==(const HistoryAdministrator&) const = default;
};

struct RosterRecord {
    std::string account;
    std::int64_t checkedAt = 0;
    bool complete = false;
    std::vector<HistoryAdministrator> administrators;  // in page order

    bool operator==(const RosterRecord&) const = default;
};

// One recorded range of a period: its days and its last ranking's figures.
struct RecordedRange {
    std::string period;
    std::string rangeFirst;
    std::string rangeLast;
    std::int64_t rankings = 0;  // rankings kept of it
    std::int64_t lastFinishedAt = 0;
    std::int64_t viewers = 0;  // of its last ranking
    std::int64_t sum = 0;

    bool operator==(const RecordedRange&) const = default;
};

}  // namespace roomdesk
