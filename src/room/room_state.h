// The room as a model: what the flows last finished, per period the ranking and once the roster,
// kept as values and published to the listeners that subscribed. The window's shown lists are the
// flows' own business and stay as they are; what is built beside them (a history, a board)
// subscribes here instead of reading controls.
//
// Place. A viewer's place counts viewers from 1 in ranking order, as the command line prints it
// (PlacesOf, ranking/rank_outcome.h): the empty rows that lead the merged work list of the week,
// month and quarter hold no viewer and take no place. The window's labels ("第一名" to "第十名")
// count rows, those empty rows included; they are the window's and are not kept here.
//
// Threads. The flows publish on the window's thread (Window::RunOnWindowThread), each ranking
// after the shown list and the status text changed, so a listener sees what the window shows;
// under the headless window, which has no event queue, that is the worker's thread, one
// publication at a time. Listeners run on the publishing thread, after the value is stored (a read
// inside a listener gives it), without a lock held: a listener may read, subscribe and unsubscribe
// (see Listeners). Reads and subscriptions are safe from any thread; a subscription ended on
// another thread than the publishing one does not wait for a call already under way.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "admin/roster_check.h"
#include "period/period_days.h"
#include "ranking/rank_period.h"
#include "ranking/rank_update.h"
#include "room/subscription.h"
#include "text/text_ops.h"

namespace roomdesk {

using RoomClock = std::function<std::chrono::system_clock::time_point()>;

struct RankedViewer {
    int place;  // from 1 among the viewers (see Place above)
    Text nickname;
    Text total;

    bool operator==(const RankedViewer&) const = default;
};

// The last ranking that replaced a period's shown list.
struct FinishedRanking {
    const RankPeriod* period;           // in kRankPeriods
    std::vector<RankedViewer> viewers;  // every viewer of the work list, in ranking order
    // The period's days (PeriodDays) of the date the site was asked for; both empty when no
    // update had listed what the finish button ranked.
    DateRange range;
    Text account;  // who was logged in (RoomState::SetAccount); empty when nobody said
    std::chrono::system_clock::time_point finishedAt;
    bool complete;  // every page the pager claimed was listed (ShownRanking::complete)
    RankStart startedBy;
};

struct Administrator {
    Text uid;
    Text nickname;
    Text date;  // the appointment date as the roster page shows it

    bool operator==(const Administrator&) const = default;
};

// The last roster check that ended with a roster.
struct CheckedRoster {
    std::vector<Administrator> administrators;  // in page order
    Text account;                               // as FinishedRanking::account
    std::chrono::system_clock::time_point checkedAt;
    bool complete;  // every page the pager claimed was read
};

class RoomState {
public:
    // `clock` stamps each value when it is published: the system's clock unless given.
    RoomState();
    explicit RoomState(RoomClock clock);
    RoomState(const RoomState&) = delete;
    RoomState& operator=(const RoomState&) = delete;

    // The nickname of the account logged in, as the window or the command line knows it: every
    // ranking and roster published after it carries it.
    void SetAccount(Text nickname);
    Text Account() const;

    // A ranking that replaced a shown list becomes its period's FinishedRanking.
    void Publish(const ShownRanking& shown);
    // A roster check that ended with a roster, complete or not, becomes the CheckedRoster; one
    // that failed, met the logged-out answer or was stopped publishes nothing.
    void Publish(const RosterOutcome& outcome);

    std::optional<FinishedRanking> Ranking(const RankPeriod& period) const;
    std::optional<CheckedRoster> Roster() const;

    [[nodiscard]] Subscription OnRanking(Listeners<FinishedRanking>::Listener listener);
    [[nodiscard]] Subscription OnRoster(Listeners<CheckedRoster>::Listener listener);

private:
    const RoomClock clock_;
    mutable std::mutex mutex_;  // guards the values
    std::array<std::optional<FinishedRanking>, std::size(kRankPeriods)> rankings_;
    std::optional<CheckedRoster> roster_;
    Text account_;
    Listeners<FinishedRanking> rankingListeners_;
    Listeners<CheckedRoster> rosterListeners_;
};

}  // namespace roomdesk
