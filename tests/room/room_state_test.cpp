// The room's state: what a published ranking or roster becomes, its place numbers, and the
// listeners, those that come and go while a value is being told among them.
#include "room/room_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace roomdesk {
namespace {

using std::chrono::system_clock;

// A fixed instant that the state's clock always returns, so finishedAt and checkedAt compare
// exactly.
const system_clock::time_point kNoon = system_clock::from_time_t(1715774400);

Text A(std::string_view utf8) { return Utf8ToAnsi(utf8); }

class RoomStateTest : public ::testing::Test {
protected:
    void PublishWeek(const std::vector<RankRow>& rows, RankStart start = RankStart::kMenu) {
        // Publishes the week ranking on date_, marked complete; the complete flag is false only in
        // the first test.
        room_.Publish(ShownRanking{kWeekPeriod, start, date_, true, rows});
    }

    const Text date_ = "2024-05-15";
    // The state stamps stored values with the time this clock gives.
    RoomState room_{[] { return kNoon; }};
};

TEST_F(RoomStateTest, ARankingIsKeptForItsPeriodWithPlacesAmongViewers) {
    // The week's merged work list ends with its empty seed row, which the window labels but
    // which holds no viewer.
    const std::vector<RankRow> rows = {{A("第一名"), "C", "300"},
                                       {A("第二名"), "A", "300"},
                                       {A("第三名"), "B", "200"},
                                       {A("第四名"), "", ""}};
    // Started by the timer and marked incomplete, so both fields can be checked on the stored
    // value.
    room_.Publish(ShownRanking{kWeekPeriod, RankStart::kTimer, date_, false, rows});

    const std::optional<FinishedRanking> week = room_.Ranking(kWeekPeriod);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->period, &kWeekPeriod);
    // Places count only rows with a viewer; the trailing seed row is dropped.
    EXPECT_EQ(week->viewers,
              (std::vector<RankedViewer>{{1, "C", "300"}, {2, "A", "300"}, {3, "B", "200"}}));
    EXPECT_EQ(week->range, PeriodDays(kWeekPeriod, date_));
    EXPECT_EQ(week->finishedAt, kNoon);
    EXPECT_FALSE(week->complete);
    EXPECT_EQ(week->startedBy, RankStart::kTimer);
    // Publishing one period's ranking stores nothing for the others and no roster.
    for (const RankPeriod& other : {kDayPeriod, kMonthPeriod, kQuarterPeriod}) {
        EXPECT_FALSE(room_.Ranking(other)) << other.seltype;
    }
    EXPECT_FALSE(room_.Roster());
}

TEST_F(RoomStateTest, PlacesSkipEveryRowWithoutATotal) {
    const std::vector<RankRow> rows = {
        {"", "", ""}, {"", "x", "100"}, {"", "", ""}, {"", "y", "100"}, {"", "", "100"}};
    // A row without a total gets place 0 and is skipped in the count. The last row has a total but
    // no name, so it still takes place 3.
    EXPECT_EQ(PlacesOf(rows), (std::vector<int>{0, 1, 0, 2, 3}));
    EXPECT_TRUE(PlacesOf({}).empty());
}

// What is published carries the account logged in at that moment: a later login changes the
// values published after it, not those kept.
TEST_F(RoomStateTest, EachValueCarriesTheAccountLoggedInWhenItWasPublished) {
    PublishWeek({{"", "", ""}, {"", "C", "100"}});
    // Before any SetAccount the stored account is empty.
    EXPECT_EQ(room_.Ranking(kWeekPeriod)->account, "");
    room_.SetAccount(A("主播甲"));
    PublishWeek({{"", "", ""}, {"", "C", "100"}});
    RosterOutcome outcome;
    outcome.end = RosterEnd::kComplete;
    room_.Publish(outcome);
    room_.SetAccount("other");
    // The later SetAccount leaves both stored values with the account they were published under.
    EXPECT_EQ(room_.Ranking(kWeekPeriod)->account, A("主播甲"));
    EXPECT_EQ(room_.Roster()->account, A("主播甲"));
    EXPECT_EQ(room_.Account(), "other");
}

TEST_F(RoomStateTest, ARosterIsKeptOnlyWhenTheCheckEndedWithOne) {
    const std::vector<ListView::Row> rows = {{"20001", A("房管01"), "2015-03-04"},
                                             {"20002", "b", "2026-01-02"}};
    struct Case {
        RosterEnd end;
        std::optional<bool> complete;  // nothing: no roster is published
    };
    // Only a complete or incomplete end yields a roster; the other three store nothing and tell no
    // listener.
    const Case cases[] = {
        {RosterEnd::kComplete, true},        {RosterEnd::kIncomplete, false},
        {RosterEnd::kFailed, std::nullopt},  {RosterEnd::kLoggedOut, std::nullopt},
        {RosterEnd::kStopped, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        // A fresh state per case, so no roster from an earlier case is left over.
        RoomState room([] { return kNoon; });
        int told = 0;
        // The subscription ends with each iteration, so listeners do not pile up across cases.
        const Subscription subscription = room.OnRoster([&](const CheckedRoster&) { ++told; });
        RosterOutcome outcome;
        outcome.end = c.end;
        outcome.rows = rows;
        room.Publish(outcome);

        const std::optional<CheckedRoster> roster = room.Roster();
        ASSERT_EQ(roster.has_value(), c.complete.has_value());
        // A listener is told exactly once, and only when a roster is stored.
        EXPECT_EQ(told, c.complete ? 1 : 0);
        if (!roster) continue;
        EXPECT_EQ(roster->complete, *c.complete);
        EXPECT_EQ(roster->checkedAt, kNoon);
        EXPECT_EQ(roster->administrators,
                  (std::vector<Administrator>{{"20001", A("房管01"), "2015-03-04"},
                                              {"20002", "b", "2026-01-02"}}));
    }
}

TEST_F(RoomStateTest, EachListenerIsToldOnceAfterTheValueIsStored) {
    std::vector<int> viewersSeen;
    const Subscription subscription = room_.OnRanking([&](const FinishedRanking& ranking) {
        // What a read gives inside the listener is the value being told.
        viewersSeen.push_back(static_cast<int>(room_.Ranking(*ranking.period)->viewers.size()));
    });
    PublishWeek({{"", "a", "100"}});
    PublishWeek({{"", "a", "200"}, {"", "b", "100"}});
    // One call per publication: neither listener call repeats.
    EXPECT_EQ(viewersSeen, (std::vector<int>{1, 2}));
}

TEST_F(RoomStateTest, AnEndedSubscriptionIsToldNothingMore) {
    int told = 0;
    Subscription subscription = room_.OnRanking([&](const FinishedRanking&) { ++told; });
    PublishWeek({});
    // The moved-to subscription still receives; the moved-from one owns nothing.
    Subscription moved = std::move(subscription);
    PublishWeek({});
    moved.Reset();
    PublishWeek({});
    // Told by the first two publications; after Reset the third reaches no one.
    EXPECT_EQ(told, 2);
    {
        const Subscription scoped = room_.OnRanking([&](const FinishedRanking&) { ++told; });
        PublishWeek({});
    }
    PublishWeek({});
    // The scoped subscription ends when it leaves its block, so only the publication inside
    // counts.
    EXPECT_EQ(told, 3);

    // A subscription may outlive the state it subscribed to.
    auto room = std::make_unique<RoomState>();
    Subscription outliving = room->OnRoster([](const CheckedRoster&) {});
    room.reset();
    // The test expects Reset to complete after the state it subscribed to is destroyed.
    outliving.Reset();
}

TEST_F(RoomStateTest, ListenersMayComeAndGoWhileAValueIsTold) {
    std::vector<std::string> calls;
    Subscription late;
    bool lateAdded = false;
    Subscription self;
    Subscription removedByFirst;
    // Listeners are told in the order they subscribed: first, self, then removedByFirst.
    const Subscription first = room_.OnRanking([&](const FinishedRanking&) {
        calls.push_back("first");
        // Subscribed during a notification: told from the next one on.
        if (!lateAdded) {
            lateAdded = true;
            late = room_.OnRanking([&](const FinishedRanking&) { calls.push_back("late"); });
        }
        // Ends removedByFirst before its turn, so "removed" is never called.
        removedByFirst.Reset();
    });
    self = room_.OnRanking([&](const FinishedRanking&) {
        calls.push_back("self");
        self.Reset();  // ends its own subscription while it runs
    });
    removedByFirst = room_.OnRanking([&](const FinishedRanking&) { calls.push_back("removed"); });

    PublishWeek({});
    PublishWeek({});
    // The first publication tells first and self only; late, added during it, is first told in the
    // second, where self is already gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first", "late"}));
}

}  // namespace
}  // namespace roomdesk
