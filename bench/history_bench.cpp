// The history's figures, each beside a baseline measured in the same run:
// (a) recording a finished ranking of 100 viewers (median and p99) beside the update of a week
//     against the stand-in site that finishes such a ranking (its reading and finishing, without
//     the fixed waits, which only make the update longer);
// (b) a board made from the history (the last ranking, the one before it, the previous range's
//     last, the last complete roster, and the board's rows) with 10,000 rankings recorded, on an
//     open store and on a new one;
// (c) the file's size after a year of 1-minute timer ticks on a busy week (every tick a few
//     viewers gave, so no tick equals the one before), the clock injected.
//
// The year of (c) records every tick of its last 91 days and, of each earlier week, its last tick
// only: what retention keeps at the end is the same as for every tick of the year (of a week older
// than 90 days only its last ranking stays; of the 90 days the last of each hour and of the last
// day every one, all of them ticks recorded here), and its last 91 days go through the same
// thinning and pruning as a whole year's. `history_bench --whole-year` records all 525,600 ticks.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "history/history_board.h"
#include "history/history_store.h"
#include "ranking/rank_period.h"
#include "ranking/rankings.h"
#include "settings/program_files.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "web/web_request.h"
#include "web/web_session.h"
#include "week_of_gifts.h"

namespace {

using roomdesk::bench::WeekOfGifts;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using roomdesk::HistoryStore;
using roomdesk::RankingRecord;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = kMinute * 60 * 24;
constexpr std::int64_t kWeek = 7 * kDay;
// A Monday, 00:00 UTC: the year's first week starts here.
constexpr std::int64_t kYearStart = 1'704'067'200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// A folder of its own under the system's temporary folder, removed at the end.
class Folder {
public:
    Folder() {
        std::string pattern =
            (fs::temp_directory_path() / "roomdesk-history-bench-XXXXXX").native();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::string Day(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The week's gifts so far: `viewers` viewers, a few of whom give at every tick.
class BusyWeek {
public:
    explicit BusyWeek(std::int64_t monday, int viewers = 400)
        : monday_(monday), totals_(static_cast<std::size_t>(viewers), 0) {}

    void Tick(std::mt19937& random) {
        std::uniform_int_distribution<std::size_t> who(0, totals_.size() - 1);
        std::uniform_int_distribution<int> beans(1, 500);
        for (int i = 0; i < 3; ++i) {
            totals_[who(random)] += beans(random);
            ++gifts_;
        }
    }

    RankingRecord Ranking(std::int64_t at) const {
        std::vector<std::size_t> order(totals_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        const std::size_t kept = std::min(order.size(), roomdesk::kKeptViewers);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept),
                          order.end(),
                          [&](std::size_t a, std::size_t b) { return totals_[a] > totals_[b]; });
        RankingRecord ranking{.account = "主播",
                              .period = "week",
                              .rangeFirst = Day(monday_),
                              .rangeLast = Day(monday_ + 6 * kDay),
                              .finishedAt = at,
                              .startedBy = "timer",
                              .complete = true,
                              .viewers = 0,
                              .gifts = gifts_,
                              .sum = 0,
                              .top = {}};
        for (std::size_t i = 0; i < totals_.size(); ++i) {
            if (totals_[i] == 0) continue;
            ++ranking.viewers;
            ranking.sum += totals_[i];
        }
        for (std::size_t i = 0; i < kept && totals_[order[i]] > 0; ++i) {
            ranking.top.push_back({static_cast<int>(i + 1),
                                   "观众" + std::to_string(order[i]) + "号🎁", totals_[order[i]]});
        }
        return ranking;
    }

private:
    std::int64_t monday_;
    std::vector<std::int64_t> totals_;
    std::int64_t gifts_ = 0;
};

// ---- (a) The baseline: a week's update against the stand-in site -------------------------------

struct Update {
    double ms = 0;       // from the menu item to its end, without the fixed waits; 0: it failed
    double waitsMs = 0;  // the fixed waits, counted and not slept
};

Update TimeUpdate(roomdesk::site::StandInSite& site) {
    roomdesk::MemoryWindow window;
    std::mutex mutex;
    Update update;
    int waits = 0;
    window.SetSleeper([&](std::chrono::milliseconds ms) {
        std::lock_guard lock(mutex);
        ++waits;
        update.waitsMs += static_cast<double>(ms.count());
    });
    roomdesk::Rankings rankings(window, site.BaseUrl(), roomdesk::TodayLocalDate, 4);
    rankings.Install();
    const Clock::time_point start = Clock::now();
    window.ChoosePopupItem(roomdesk::kWeekPeriod.page.shownList,
                           roomdesk::kWeekPeriod.page.updateItem.text);
    rankings.Updates().Worker(roomdesk::kWeekPeriod).Join();
    std::lock_guard lock(mutex);
    if (waits == 2) update.ms = Ms(Clock::now() - start);
    return update;
}

// The median of 7 updates of the site, each page answered `latencyMs` late.
Update MedianUpdate(roomdesk::site::StandInSite& site, int latencyMs) {
    site.ClearFaults();
    if (latencyMs > 0) site.AddFault({.pathPrefix = "/room/my/profit", .delayMs = latencyMs});
    std::vector<double> times;
    Update last;
    for (int i = 0; i < 7; ++i) {
        last = TimeUpdate(site);
        if (last.ms <= 0) return {};
        times.push_back(last.ms);
    }
    return {Percentile(times, 0.5), last.waitsMs};
}

bool RecordingBesideTheUpdate() {
    const std::string today = roomdesk::site::LocalDate();
    // 10 pages of 20 rows from 150 viewers: a ranking of 150 viewers, 100 of them kept.
    roomdesk::site::StandInSite site(WeekOfGifts(10, 150, today));
    site.SetToday(today);
    if (site.Start() <= 0) return false;
    roomdesk::WebRequest(site.BaseUrl() + "/member/login/captcha?_t=0.1");
    const roomdesk::WebResponse login =
        roomdesk::WebRequest(site.BaseUrl() + "/member/login/ajax", roomdesk::kPost,
                             "username=demo&password=demo123&captcha_word=" + site.CaptchaDigits());
    if (login.body.find("\"code\":0") == std::string::npos) return false;
    const Update loopback = MedianUpdate(site, 0);
    const Update slow = MedianUpdate(site, 20);
    roomdesk::ClearCookieStore();
    if (loopback.ms <= 0 || slow.ms <= 0) return false;

    Folder folder;
    std::int64_t now = kYearStart + kDay;
    HistoryStore store(folder.Path() / roomdesk::kHistoryName, [&] { return now; });
    BusyWeek week(kYearStart);
    std::mt19937 random(1);
    std::vector<double> records;
    for (int i = 0; i < 2000; ++i) {
        week.Tick(random);
        now += kMinute;
        const RankingRecord ranking = week.Ranking(now);
        const Clock::time_point start = Clock::now();
        if (!store.Record(ranking)) return false;
        records.push_back(Ms(Clock::now() - start));
    }
    const double median = Percentile(records, 0.5);
    const double p99 = Percentile(records, 0.99);
    std::printf("(a) Recording a finished week ranking of 100 kept viewers (2,000 records)\n");
    std::printf("    record: median %6.3f ms, p99 %6.3f ms\n", median, p99);
    std::printf(
        "    beside the week's update (10 pages, 150 viewers, 4 pages at a time, median of 7,\n"
        "    without its fixed waits of %.0f ms):\n",
        loopback.waitsMs);
    for (const auto& [what, update] : {std::pair{"loopback", loopback}, {"20 ms a page", slow}}) {
        std::printf("    %-13s %8.2f ms: median %6.2f %%, p99 %6.2f %% of it\n", what, update.ms,
                    100 * median / update.ms, 100 * p99 / update.ms);
    }
    std::printf("    target: within 5 %% of the update's time\n");
    return true;
}

// ---- (b) A board's reads over 10,000 rankings
// ----------------------------------------------------

bool BoardReads() {
    Folder folder;
    const fs::path file = folder.Path() / roomdesk::kHistoryName;
    // 10,000 rankings kept: ticks 8 seconds apart, all within the last day of the clock, of the
    // week before (2,000) and of this week (8,000).
    constexpr int kRankings = 10'000;
    constexpr std::int64_t kApart = 8;
    const std::int64_t end = kYearStart + 2 * kWeek + kDay / 2;
    std::int64_t now = end - kRankings * kApart;
    RankingRecord current;
    {
        HistoryStore store(file, [&] { return now; });
        std::mt19937 random(2);
        BusyWeek lastWeek(kYearStart);
        BusyWeek thisWeek(kYearStart + kWeek);
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kRankings; ++i) {
            BusyWeek& week = i < kRankings / 5 ? lastWeek : thisWeek;
            week.Tick(random);
            now += kApart;
            current = week.Ranking(now);
            if (!store.Record(current)) return false;
        }
        const roomdesk::RosterRecord roster{
            .account = "主播", .checkedAt = now, .complete = true, .administrators = {}};
        if (!store.Record(roster)) return false;
        std::printf(
            "\n(b) A board's reads with %d rankings recorded (recorded in %.1f s, %.1f MB)\n",
            kRankings, Ms(Clock::now() - start) / 1000,
            static_cast<double>(fs::file_size(file)) / 1e6);
    }
    // The board as the command line's history makes it: the range's last ranking, then its rows
    // with what the history knows (the ranking before, the previous range's last, the roster).
    auto board = [&](HistoryStore& store) {
        const auto last = store.LastRanking(current.account, current.period, current.rangeFirst);
        if (!last) return false;
        const std::vector<roomdesk::BoardRow> rows = roomdesk::BoardFromHistory(&store, *last, 100);
        return rows.size() == last->top.size() && rows[0].lastRangePlace.has_value() &&
               rows[0].movement.kind != roomdesk::Movement::Kind::kUnknown;
    };
    std::vector<double> open;
    std::vector<double> fresh;
    HistoryStore store(file, [&] { return now; });
    for (int i = 0; i < 50; ++i) {
        Clock::time_point start = Clock::now();
        if (!board(store)) return false;
        open.push_back(Ms(Clock::now() - start));
        start = Clock::now();
        HistoryStore newStore(file, [&] { return now; });
        if (!board(newStore)) return false;
        fresh.push_back(Ms(Clock::now() - start));
    }
    std::printf("    LastRanking, then BoardFromHistory of its 100 viewers\n");
    std::printf(
        "    open store: median %6.3f ms; a new store each time (as a run of the command\n"
        "    line): median %6.3f ms; target: within 50 ms\n",
        Percentile(open, 0.5), Percentile(fresh, 0.5));
    return true;
}

// ---- (c) A year of timer ticks
// -------------------------------------------------------------------

bool YearOfTicks(bool wholeYear) {
    Folder folder;
    const fs::path file = folder.Path() / roomdesk::kHistoryName;
    constexpr int kWeeks = 52;
    constexpr std::int64_t kTicksPerWeek = kWeek / kMinute;
    const std::int64_t end = kYearStart + kWeeks * kWeek;
    const std::int64_t everyTickFrom = wholeYear ? kYearStart : end - 91 * kDay;
    std::int64_t now = kYearStart;
    long records = 0;
    const Clock::time_point start = Clock::now();
    {
        HistoryStore store(file, [&] { return now; });
        std::mt19937 random(3);
        for (int w = 0; w < kWeeks; ++w) {
            const std::int64_t monday = kYearStart + w * kWeek;
            BusyWeek week(monday);
            for (std::int64_t tick = 1; tick <= kTicksPerWeek; ++tick) {
                week.Tick(random);
                now = monday + tick * kMinute - 1;
                if (now < everyTickFrom && tick != kTicksPerWeek) continue;
                if (!store.Record(week.Ranking(now))) return false;
                ++records;
            }
        }
    }
    const double seconds = Ms(Clock::now() - start) / 1000;
    HistoryStore store(file, [&] { return now; });
    long kept = 0;
    for (const auto& range : store.Ranges("主播", "week")) kept += range.rankings;
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
    std::printf("\n(c) A year of 1-minute ticks on a busy week (%s)\n",
                wholeYear ? "every tick recorded" : "every tick of the last 91 days recorded");
    std::printf("    %ld records in %.1f s; %ld rankings kept in 52 ranges; the file: %.2f MB\n",
                records, seconds, kept, megabytes);
    std::printf("    target: within 50 MB\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool wholeYear = argc > 1 && std::strcmp(argv[1], "--whole-year") == 0;
    roomdesk::InitWeb();
    if (!RecordingBesideTheUpdate()) {
        std::fprintf(stderr, "the update or a record failed\n");
        return 1;
    }
    if (!BoardReads()) {
        std::fprintf(stderr, "a record or a board's read failed\n");
        return 1;
    }
    if (!YearOfTicks(wholeYear)) {
        std::fprintf(stderr, "a record of the year failed\n");
        return 1;
    }
    return 0;
}
