/*
 * Keeps the last finished ranking of each period and the last roster under one mutex. Each value
 * is stamped with the clock and the current account when it is published. Listeners are notified
 * after the lock is released, and only after the value is stored, so a read from inside a listener
 * returns the new value.
 */
#include "room/room_state.h"

#include <utility>

namespace roomdesk {

namespace {

// The period's place in kRankPeriods.
std::size_t IndexOf(const RankPeriod& period) {
    // The seltype is mapped back through PeriodOfSeltype, so the index is that of the kRankPeriods
    // entry and not of the caller's object.
    return static_cast<std::size_t>(PeriodOfSeltype(period.seltype) - kRankPeriods);
}

std::vector<RankedViewer> ViewersOf(const std::vector<RankRow>& rows) {
    // Rows whose place is not positive hold no viewer and are dropped. For example, places [0, 0,
    // 1, 2] give two viewers, at places 1 and 2.
    const std::vector<int> places = PlacesOf(rows);
    std::vector<RankedViewer> viewers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (places[i] > 0) viewers.push_back({places[i], rows[i].nickname, rows[i].total});
    }
    return viewers;
}

}  // namespace

RoomState::RoomState() : RoomState([] { return std::chrono::system_clock::now(); }) {}

RoomState::RoomState(RoomClock clock) : clock_(std::move(clock)) {}

void RoomState::Publish(const ShownRanking& shown) {
    const std::size_t index = IndexOf(shown.period);
    // The pointer is taken into kRankPeriods so it stays valid after the call; a date that
    // PeriodDays cannot map gives an empty range.
    FinishedRanking ranking{.period = &kRankPeriods[index],
                            .viewers = ViewersOf(shown.rows),
                            .range = PeriodDays(shown.period, shown.date).value_or(DateRange{}),
                            .account = {},
                            .finishedAt = clock_(),
                            .complete = shown.complete,
                            .startedBy = shown.start};
    {
        // The account is read under the same lock that stores the value, so the value always
        // carries the account current when it was stored.
        const std::lock_guard lock(mutex_);
        ranking.account = account_;
        rankings_[index] = ranking;
    }
    // The listeners receive the local copy, outside the lock, so a listener may read, subscribe or
    // unsubscribe without deadlock.
    rankingListeners_.Notify(ranking);
}

void RoomState::Publish(const RosterOutcome& outcome) {
    // Failed, logged-out or stopped checks return here with nothing stored or notified; an
    // incomplete roster is still kept, with complete set to false.
    if (outcome.end != RosterEnd::kComplete && outcome.end != RosterEnd::kIncomplete) return;
    CheckedRoster roster{.administrators = {},
                         .account = {},
                         .checkedAt = clock_(),
                         .complete = outcome.end == RosterEnd::kComplete};
    roster.administrators.reserve(outcome.rows.size());
    for (const ListView::Row& row : outcome.rows) {  // uid, nickname, date (AdminRowsOf)
        roster.administrators.push_back({row[0], row[1], row[2]});
    }
    {
        const std::lock_guard lock(mutex_);
        roster.account = account_;
        roster_ = roster;
    }
    rosterListeners_.Notify(roster);
}

void RoomState::SetAccount(Text nickname) {
    const std::lock_guard lock(mutex_);
    account_ = std::move(nickname);
}

Text RoomState::Account() const {
    const std::lock_guard lock(mutex_);
    return account_;
}

std::optional<FinishedRanking> RoomState::Ranking(const RankPeriod& period) const {
    const std::lock_guard lock(mutex_);
    // Empty until that period's first Publish.
    return rankings_[IndexOf(period)];
}

std::optional<CheckedRoster> RoomState::Roster() const {
    const std::lock_guard lock(mutex_);
    return roster_;
}

Subscription RoomState::OnRanking(Listeners<FinishedRanking>::Listener listener) {
    // Dropping the returned Subscription unsubscribes at once, so the caller must keep it.
    return rankingListeners_.Add(std::move(listener));
}

Subscription RoomState::OnRoster(Listeners<CheckedRoster>::Listener listener) {
    return rosterListeners_.Add(std::move(listener));
}

}  // namespace roomdesk
