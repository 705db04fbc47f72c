// A folder of the test's own for one history file, removed afterwards, and a clock the test sets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "history/history_records.h"
#include "history/history_store.h"
#include "settings/program_files.h"

namespace roomdesk {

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

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::int64_t now_ = 1'700'000'000;
};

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

}  // namespace roomdesk
