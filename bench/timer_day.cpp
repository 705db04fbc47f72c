// A day of the 1-minute timer on the week, headless and without real minutes: 1,440 ticks of the
// timer against the stand-in site holding a week of 50 pages, with faults on a fixed random
// schedule (connections dropped mid-page, HTTP 500, a pager that claims more pages than there
// are, pages slower than the time-out, and a stretch where the site has ended the session, then
// a new login). The clock is the simulated one: each tick is the next minute of the day, and the
// date of each update comes from it. Prints a table of how every tick ended and what was left
// over, and exits 1 when a check fails:
//   - every tick updated, was skipped while the update before it ran, or ended with a failure
//     text in the status bar;
//   - the shown list equals what the last update that finished showed; no failed tick changed it;
//   - no worker, thread, file descriptor or connection to the site is left over;
//   - heap and resident memory after tick 1,440 within 2 MB of tick 10.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pager/pager.h"
#include "ranking/rank_period.h"
#include "ranking/rankings.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_request.h"
#include "web/web_session.h"

namespace {

using roomdesk::kWeekPeriod;
using roomdesk::ListView;
using roomdesk::MemoryWindow;
using roomdesk::Text;
namespace site = roomdesk::site;

constexpr int kTicks = 1440;
constexpr int kPages = 50;
constexpr int kRowsPerPage = 20;
constexpr int kSeed = 20240515;
constexpr int kExpiredFrom = 700;  // the site ends the session before this tick...
constexpr int kLoginAgain = 760;   // ...and the owner logs in again before this one
constexpr std::chrono::milliseconds kTimeout{400};
constexpr long kMemorySlackKb = 2048;

// The simulated clock: minutes since 2024-05-15 00:00 (a Wednesday).
struct DayClock {
    int minutes = 0;
    std::string Date() const {
        std::tm day{};
        day.tm_year = 2024 - 1900;
        day.tm_mon = 4;
        day.tm_mday = 15 + minutes / (24 * 60);
        std::mktime(&day);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &day);
        return text;
    }
};

site::SiteData WeekOfGifts() {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    for (int i = 0; i < kPages * kRowsPerPage; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
        data.gifts.push_back({.viewer = "v" + std::to_string(i % 97),
                              .date = "2024-05-14",
                              .time = time,
                              .amount = 100});
    }
    return data;
}

bool LogIn(site::StandInSite& stand) {
    roomdesk::WebRequest(stand.BaseUrl() + "/member/login/captcha?_t=0.1");
    const roomdesk::WebResponse reply = roomdesk::WebRequest(
        stand.BaseUrl() + "/member/login/ajax", roomdesk::kPost,
        "username=demo&password=demo123&captcha_word=" + stand.CaptchaDigits());
    return reply.body.find("\"code\":0") != std::string::npos;
}

int CountEntries(const char* folder) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// Established TCP connections from this process's side to `port` (the client ends).
int ConnectionsTo(int port) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    int count = 0;
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "01" && remote.size() >= 4 && remote.substr(remote.size() - 4) == portHex) {
            ++count;
        }
    }
    return count;
}

long HeapKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

enum class Event { kNone, kDrop, kServerError, kLyingPager, kSlowPage };

// The fault of each tick, drawn once from a fixed seed.
std::vector<Event> Schedule() {
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<Event> events(kTicks + 1, Event::kNone);
    for (int tick = 1; tick <= kTicks; ++tick) {
        const int draw = percent(random);
        if (draw < 4) {
            events[tick] = Event::kDrop;
        } else if (draw < 8) {
            events[tick] = Event::kServerError;
        } else if (draw < 10) {
            events[tick] = Event::kLyingPager;
        } else if (draw < 12) {
            events[tick] = Event::kSlowPage;
        }
    }
    return events;
}

std::string PageTarget(const std::string& date, int page) {
    return "/room/my/profit?time1=" + date + "&time2=" + date +
           "&seltype=2&page=" + std::to_string(page);
}

void Arm(site::StandInSite& stand, Event event, const std::string& date, int page) {
    switch (event) {
        case Event::kNone:
            break;
        case Event::kDrop:
            stand.AddFault({.pathPrefix = PageTarget(date, page), .dropMidBody = true, .times = 1});
            break;
        case Event::kServerError:
            stand.AddFault({.pathPrefix = PageTarget(date, page), .status = 500, .times = 1});
            break;
        case Event::kLyingPager:
            // Page 1 claims ten pages more than there are, for the count and for its rows.
            stand.AddFault({.pathPrefix = PageTarget(date, 1),
                            .times = 2,
                            .body = "<html><body><span>共 " + std::to_string(kPages + 10) +
                                    " 页</span></body></html>"});
            break;
        case Event::kSlowPage:
            stand.AddFault({.pathPrefix = PageTarget(date, page),
                            .delayMs = static_cast<int>(kTimeout.count()) * 2,
                            .times = 1});
            break;
    }
}

}  // namespace

int main() {
    roomdesk::InitWeb();
    roomdesk::WebSettings settings = roomdesk::CurrentWebSettings();
    settings.totalTimeout = kTimeout;
    roomdesk::SetWebSettings(settings);

    site::StandInSite stand(WeekOfGifts());
    if (stand.Start() <= 0 || !LogIn(stand)) {
        std::fprintf(stderr, "the stand-in site did not start or refused the login\n");
        return 1;
    }
    const int port = stand.Port();
    const std::vector<Event> schedule = Schedule();
    std::mt19937 pagePicker(kSeed + 1);
    std::uniform_int_distribution<int> anyPage(2, kPages);

    const int threadsBefore = CountEntries("/proc/self/task");
    const int fdsBefore = CountEntries("/proc/self/fd");
    const int connectionsBefore = ConnectionsTo(port);

    std::map<std::string, int> outcomes;  // how the ticks ended
    int unexplained = 0;
    int shownChangedByFailure = 0;
    int finishedWhileLoggedOut = 0;  // updates that claimed success over the login page
    long heapAt10 = 0, residentAt10 = 0, heapAtEnd = 0, residentAtEnd = 0;
    bool workersLeft = false;
    bool shownIsLastSuccess = false;
    const auto started = std::chrono::steady_clock::now();
    {
        MemoryWindow window;
        window.SetSleeper([](std::chrono::milliseconds) {});
        DayClock clock;
        roomdesk::Rankings rankings(
            window, stand.BaseUrl(), [&clock] { return clock.Date(); },
            roomdesk::kDefaultPagesInFlight);
        rankings.Install();
        window.Combo(roomdesk::ComboBoxId("组合框2")).SelectByText(roomdesk::Utf8ToAnsi("1分钟"));
        window.Combo(roomdesk::ComboBoxId("组合框3"))
            .SelectByText(roomdesk::Utf8ToAnsi("当周排名"));
        if (!window.Check(roomdesk::CheckBoxId("选择框1")).Click()) {
            std::fprintf(stderr, "the timer did not switch on\n");
            return 1;
        }
        roomdesk::MemoryTimer& timer = window.Clock(roomdesk::TimerId("时钟1"));
        roomdesk::StatusBar& status = window.Status(roomdesk::kRankStatusBar);
        roomdesk::MemoryListView& shownList = window.List(kWeekPeriod.page.shownList);
        std::vector<ListView::Row> lastSuccess = shownList.Rows();
        const Text done = roomdesk::Utf8ToAnsi(kWeekPeriod.endStatus);
        const Text failed = roomdesk::Utf8ToAnsi(roomdesk::kUpdateFailedText);
        const Text partial = roomdesk::Utf8ToAnsi(roomdesk::kIncompleteLead);

        auto settle = [&](int startedAt) {
            rankings.Updates().Worker(kWeekPeriod).Join();
            const Text text = status.GetText();
            const std::vector<ListView::Row> shown = shownList.Rows();
            const bool loggedOut = startedAt >= kExpiredFrom && startedAt < kLoginAgain;
            if (loggedOut && !text.starts_with(failed)) ++finishedWhileLoggedOut;
            if (text == done) {
                ++outcomes["updated"];
                lastSuccess = shown;
            } else if (text.starts_with(failed)) {
                ++outcomes[roomdesk::AnsiToUtf8(text)];
                if (shown != lastSuccess) ++shownChangedByFailure;
            } else if (text.starts_with(partial)) {
                // Finished without some pages: the ranking shown is what it could read.
                ++outcomes["updated: " + roomdesk::AnsiToUtf8(text)];
                lastSuccess = shown;
            } else {
                ++outcomes["unexplained: " + roomdesk::AnsiToUtf8(text)];
                ++unexplained;
            }
        };

        bool pending = false;
        int startedAt = 0;
        for (int tick = 1; tick <= kTicks; ++tick) {
            clock.minutes = tick;
            stand.ClearRequests();
            if (tick == kExpiredFrom) stand.EndAllSessions();
            if (tick == kLoginAgain && !LogIn(stand)) {
                std::fprintf(stderr, "the new login failed\n");
                return 1;
            }
            const bool busy = rankings.Updates().Busy(kWeekPeriod);
            if (!busy) {
                stand.ClearFaults();
                Arm(stand, schedule[tick], clock.Date(), anyPage(pagePicker));
            }
            if (!timer.Fire()) ++unexplained;
            if (busy) {
                ++outcomes["skipped while busy"];
            } else {
                pending = true;
                startedAt = tick;
            }
            // A slow page's update is left running over the next tick, which it makes skip.
            if (pending && !(schedule[tick] == Event::kSlowPage && !busy)) {
                settle(startedAt);
                pending = false;
            }
            if (tick == 10) {
                heapAt10 = HeapKb();
                residentAt10 = ResidentKb();
            }
        }
        if (pending) settle(startedAt);
        heapAtEnd = HeapKb();
        residentAtEnd = ResidentKb();
        shownIsLastSuccess = shownList.Rows() == lastSuccess;
        workersLeft = window.Workers().AnyRunning();
        window.Check(roomdesk::CheckBoxId("选择框1")).Click();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Connections closed by a worker's end reach the site's side a moment later.
    int threadsAfter = 0, fdsAfter = 0, connectionsAfter = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        threadsAfter = CountEntries("/proc/self/task");
        fdsAfter = CountEntries("/proc/self/fd");
        connectionsAfter = ConnectionsTo(port);
        if (threadsAfter <= threadsBefore && fdsAfter <= fdsBefore &&
            connectionsAfter <= connectionsBefore) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    int total = 0;
    std::printf("A day of the 1-minute timer on the week (%d ticks, %d pages, seed %d), %.0f s\n",
                kTicks, kPages, kSeed, seconds);
    std::printf("%6s  %s\n", "ticks", "how the tick ended (the status bar's text)");
    for (const auto& [outcome, count] : outcomes) {
        std::printf("%6d  %s\n", count, outcome.c_str());
        total += count;
    }
    std::printf("%6d  %s\n", total, "total");
    const bool memoryOk =
        heapAtEnd - heapAt10 <= kMemorySlackKb && residentAtEnd - residentAt10 <= kMemorySlackKb;
    struct Check {
        const char* what;
        std::string figures;
        bool ok;
    } const checks[] = {
        {"every tick accounted for", std::to_string(total) + " of " + std::to_string(kTicks),
         total == kTicks && unexplained == 0},
        {"shown list = last finished update", shownIsLastSuccess ? "yes" : "no",
         shownIsLastSuccess},
        {"failed ticks that changed the shown list", std::to_string(shownChangedByFailure),
         shownChangedByFailure == 0},
        {"ticks of the ended session not failed", std::to_string(finishedWhileLoggedOut),
         finishedWhileLoggedOut == 0},
        {"workers running at the end", workersLeft ? "yes" : "none", !workersLeft},
        {"threads before / after",
         std::to_string(threadsBefore) + " / " + std::to_string(threadsAfter),
         threadsAfter <= threadsBefore},
        {"file descriptors before / after",
         std::to_string(fdsBefore) + " / " + std::to_string(fdsAfter), fdsAfter <= fdsBefore},
        {"connections to the site before / after",
         std::to_string(connectionsBefore) + " / " + std::to_string(connectionsAfter),
         connectionsAfter <= connectionsBefore},
        {"heap KB at tick 10 / 1440", std::to_string(heapAt10) + " / " + std::to_string(heapAtEnd),
         memoryOk},
        {"resident KB at tick 10 / 1440",
         std::to_string(residentAt10) + " / " + std::to_string(residentAtEnd), memoryOk},
    };
    bool allOk = true;
    std::printf("\n%-42s %-24s %s\n", "check", "figures", "result");
    for (const Check& check : checks) {
        std::printf("%-42s %-24s %s\n", check.what, check.figures.c_str(),
                    check.ok ? "ok" : "FAILED");
        allOk = allOk && check.ok;
    }
    return allOk ? 0 : 1;
}
