// A folder of the test's own for one history file, removed afterwards, and a clock the test sets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_records.h"
#include "history/history_store.h"
#include "settings/program_files.h"

namespace roomdesk {

// A complete week ranking of `viewers` viewers whose figures follow from `seed`.
inline RankingRecord WeekRanking(std::int64_t seed, std::int64_t finishedAt = 1'700'000'000,
                                 int viewers = 3) {
    RankingRecord ranking{.account = "主播",
                          .period = "week",
                          .rangeFirst = "2023-11-13",
                          .rangeLast = "2023-11-19",
                          .finishedAt = finishedAt,
                          .startedBy = "timer",
                          .complete = true,
                          .viewers = viewers,
                          .gifts = 2 * viewers,
                          .sum = 0,
                          .top = {}};
    for (int place = 1; place <= viewers; ++place) {
        const std::int64_t total = seed * 1000 + (viewers - place + 1);
        ranking.top.push_back({place, "viewer" + std::to_string(place), total});
        ranking.sum += total;
    }
    return ranking;
}

class HistoryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "roomdesk-history-XXXXXX").native();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / kHistoryName;
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(folder_, error);
    }

    HistoryNow Clock() {
        return [this] { return now_; };
    }

    // What a store over the file says when it can neither record nor read: nothing recorded,
    // nothing found, and one notice that it cannot open the file, which this gives.
    HistoryNotice CannotOpenNotice() {
        HistoryStore store(file_, Clock());
        EXPECT_FALSE(store.Record(WeekRanking(1)));
        EXPECT_FALSE(store.Record(WeekRanking(2)));
        EXPECT_FALSE(store.LastRanking("主播", "week", "2023-11-13"));
        std::vector<HistoryNotice> notices = store.TakeNotices();
        EXPECT_EQ(notices.size(), 1u);
        if (notices.empty()) return {HistoryNotice::Kind::kMovedAside, {}, {}};
        EXPECT_EQ(notices[0].kind, HistoryNotice::Kind::kCannotOpen);
        return notices[0];
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::int64_t now_ = 1'700'000'000;
};

}  // namespace roomdesk
