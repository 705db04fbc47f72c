// The peak memory of a week update, each in a process of its own: the largest honest update (a
// million gift rows, from a million viewers and from ten thousand) beside a site's pages of 53 MiB
// each, of made-up viewers that pass the update's budget and of a thousand viewers repeated, with
// the process that only logs in as the baseline. Each figure is the child's ru_maxrss.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ranking/rank_period.h"
#include "ranking/rankings.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_request.h"
#include "web/web_session.h"

extern char** environ;

namespace {

struct Scenario {
    const char* what;
    std::size_t rowsPerPage;  // 0: the baseline, which logs in and reads nothing
    std::size_t viewers;      // 0: each row a new viewer
    int pages;
};

// In the child: logs in to the site at `base` and, unless `idle`, runs the week's update; prints
// its status text.
int Child(const std::string& base, bool idle) {
    roomdesk::InitWeb();
    roomdesk::WebRequest(base + "/member/login/captcha?_t=0.1");
    const std::string digits = roomdesk::WebRequest(base + "/__test/captcha").body;
    const roomdesk::WebResponse reply =
        roomdesk::WebRequest(base + "/member/login/ajax", roomdesk::kPost,
                             "username=demo&password=demo123&captcha_word=" + digits);
    if (reply.body.find("\"code\":0") == std::string::npos) return 1;
    if (idle) {
        std::printf("logged in\n");
        return 0;
    }
    roomdesk::MemoryWindow window;
    window.SetSleeper([](std::chrono::milliseconds) {});
    roomdesk::Rankings rankings(window, base);
    rankings.Install();
    window.ChoosePopupItem(roomdesk::kWeekPeriod.page.shownList,
                           roomdesk::kWeekPeriod.page.updateItem.text);
    rankings.Updates().Worker(roomdesk::kWeekPeriod).Join();
    std::printf("%s\n",
                roomdesk::AnsiToUtf8(window.Status(roomdesk::kRankStatusBar).GetText()).c_str());
    return 0;
}

struct Run {
    double peakMiB = 0;
    double seconds = 0;
    std::string status;
    bool exited = false;
};

Run RunChild(const char* self, const std::string& base, bool idle) {
    int out[2];
    Run run;
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addclose(&files, out[0]);
    std::string program = self;
    std::string child = "--child";
    std::string address = base;
    std::string idleArg = idle ? "idle" : "update";
    char* argv[] = {program.data(), child.data(), address.data(), idleArg.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self, &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) run.status.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    while (!run.status.empty() && run.status.back() == '\n') run.status.pop_back();
    if (!run.exited) run.status += " (exit " + std::to_string(status) + ")";
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return Child(argv[2], std::strcmp(argv[3], "idle") == 0);
    }
    const Scenario scenarios[] = {
        {"baseline: logged in, no update", 0, 0, 0},
        {"honest: 1,000,000 gifts of 1,000,000 viewers", 1000, 0, 1000},
        {"honest: 1,000,000 gifts of 10,000 viewers", 1000, 10000, 1000},
        {"hostile: 53 MiB pages of made-up viewers", 630000, 0, 40},
        {"hostile: 53 MiB pages of 1,000 viewers", 630000, 1000, 40},
    };
    roomdesk::site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    roomdesk::site::StandInSite site(data);
    site.EnableTestEndpoints(true);
    if (site.Start() <= 0) {
        std::fprintf(stderr, "the stand-in site did not start\n");
        return 1;
    }
    std::printf("Week update, peak resident memory of the process (ru_maxrss)\n");
    std::printf("%-48s %6s %9s %10s %9s  %s\n", "site", "pages", "rows", "peak MiB", "seconds",
                "status");
    bool allExited = true;
    double baseline = 0;
    for (const Scenario& s : scenarios) {
        site.ClearFaults();
        if (s.rowsPerPage > 0) {
            site.AddFault({.pathPrefix = "/room/my/profit",
                           .giftRows = s.rowsPerPage,
                           .giftViewers = s.viewers,
                           .giftPages = s.pages});
        }
        const Run run = RunChild(argv[0], site.BaseUrl(), s.rowsPerPage == 0);
        allExited = allExited && run.exited;
        if (s.rowsPerPage == 0) baseline = run.peakMiB;
        std::printf("%-48s %6d %9zu %10.1f %9.1f  %s\n", s.what, s.pages,
                    s.rowsPerPage * static_cast<std::size_t>(s.pages), run.peakMiB, run.seconds,
                    run.status.c_str());
    }
    std::printf(
        "Baseline (logged in, no update): %.1f MiB. Goal: every update within the budget "
        "of 2,000,000 viewers or 256 MiB kept, plus the pages in flight, whatever the "
        "site sends.\n",
        baseline);
    return allExited ? 0 : 1;
}
