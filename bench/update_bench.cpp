// An update of the week against the stand-in site, as the owner waits for it: P pages of 20 gift
// rows, each page answered L ms late, read one after another (K = 1) and four at a time (K = 4).
// Prints the time from the menu item to the start of the finishing (the reading of the pages),
// the finishing's own work, and its two fixed waits apart, beside the floor P x L of reading the
// pages one after another. Then the same update from a site that compresses its pages: the body
// bytes it sent and the reading time, plain against gzip, over loopback and over a slow link.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ranking/rank_period.h"
#include "ranking/rankings.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "web/web_request.h"
#include "web/web_session.h"
#include "week_of_gifts.h"

namespace {

using roomdesk::bench::WeekOfGifts;

using Clock = std::chrono::steady_clock;
using roomdesk::MemoryWindow;

struct Timing {
    double readingMs = 0;    // from the menu item to the first fixed wait
    double finishingMs = 0;  // the totals, the sort and the top ten, without the waits
    double waitsMs = 0;      // the two fixed waits of the finishing
    bool ended = false;
};

bool LogIn(roomdesk::site::StandInSite& site) {
    roomdesk::WebRequest(site.BaseUrl() + "/member/login/captcha?_t=0.1");
    const roomdesk::WebResponse reply =
        roomdesk::WebRequest(site.BaseUrl() + "/member/login/ajax", roomdesk::kPost,
                             "username=demo&password=demo123&captcha_word=" + site.CaptchaDigits());
    return reply.body.find("\"code\":0") != std::string::npos;
}

Timing TimeUpdate(roomdesk::site::StandInSite& site, int latencyMs, int inFlight,
                  const std::string& encoding = {}, std::size_t bytesPerSecond = 0) {
    site.ClearFaults();
    if (latencyMs > 0 || !encoding.empty() || bytesPerSecond > 0) {
        site.AddFault({.pathPrefix = "/room/my/profit",
                       .delayMs = latencyMs,
                       .encoding = encoding,
                       .bytesPerSecond = bytesPerSecond});
    }
    MemoryWindow window;
    std::mutex mutex;
    std::vector<Clock::time_point> waits;  // when each fixed wait began
    double waitsMs = 0;
    // The fixed waits are counted, not slept, so that they stand apart from the rest.
    window.SetSleeper([&](std::chrono::milliseconds ms) {
        std::lock_guard lock(mutex);
        waits.push_back(Clock::now());
        waitsMs += static_cast<double>(ms.count());
    });
    roomdesk::Rankings rankings(window, site.BaseUrl(), roomdesk::TodayLocalDate, inFlight);
    rankings.Install();

    const Clock::time_point start = Clock::now();
    window.ChoosePopupItem(roomdesk::kWeekPeriod.page.shownList,
                           roomdesk::kWeekPeriod.page.updateItem.text);
    rankings.Updates().Worker(roomdesk::kWeekPeriod).Join();
    const Clock::time_point end = Clock::now();

    Timing timing;
    std::lock_guard lock(mutex);
    timing.ended = waits.size() == 2;
    if (!timing.ended) return timing;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    timing.readingMs = ms(waits.front() - start);
    timing.finishingMs = ms(end - waits.front());
    timing.waitsMs = waitsMs;
    return timing;
}

}  // namespace

int main() {
    roomdesk::InitWeb();
    const std::string today = roomdesk::site::LocalDate();
    std::printf("Week update, 20 gift rows a page: reading time (menu item to the finishing)\n");
    std::printf("%5s %5s %9s %11s %11s %8s %8s %8s %13s %9s\n", "P", "L ms", "floor ms", "K=1 ms",
                "K=4 ms", "K=1/fl", "K=4/fl", "K4/K1", "finishing ms", "waits ms");
    bool allEnded = true;
    for (int pages : {10, 50, 200}) {
        roomdesk::site::StandInSite site(WeekOfGifts(pages, 97, today));
        site.SetToday(today);
        if (site.Start() <= 0 || !LogIn(site)) {
            std::fprintf(stderr, "the stand-in site did not start or refused the login\n");
            return 1;
        }
        for (int latency : {0, 20, 50}) {
            const Timing one = TimeUpdate(site, latency, 1);
            const Timing four = TimeUpdate(site, latency, 4);
            allEnded = allEnded && one.ended && four.ended;
            const double floor = static_cast<double>(pages) * latency;
            auto ratio = [&](double ms) { return floor > 0 ? ms / floor : 0.0; };
            std::printf("%5d %5d %9.0f %11.1f %11.1f %8.2f %8.2f %8.2f %13.1f %9.0f\n", pages,
                        latency, floor, one.readingMs, four.readingMs, ratio(one.readingMs),
                        ratio(four.readingMs), four.readingMs / one.readingMs, four.finishingMs,
                        four.waitsMs);
        }
        roomdesk::ClearCookieStore();
    }
    std::printf("Goal: at P = 200, L = 20 ms, K=4 reading within 0.35 x K=1 reading.\n");

    // The same update from a site that compresses its pages, with 20 ms a reply, over loopback
    // and over a slow link: 64 KiB/s for each of the four connections (256 KiB/s in all).
    constexpr std::size_t kSlowLink = std::size_t{64} * 1024;
    std::printf("\nWeek update, L = 20 ms, K = 4: plain pages against gzip-compressed ones\n");
    std::printf("%5s %9s %9s %12s %9s %8s %11s %8s\n", "P", "link", "encoding", "body bytes",
                "per page", "ratio", "reading ms", "ratio");
    for (int pages : {50, 200}) {
        roomdesk::site::StandInSite site(WeekOfGifts(pages, 97, today));
        site.SetToday(today);
        if (site.Start() <= 0 || !LogIn(site)) {
            std::fprintf(stderr, "the stand-in site did not start or refused the login\n");
            return 1;
        }
        for (const std::size_t rate : {std::size_t{0}, kSlowLink}) {
            double plainBytes = 0;
            double plainMs = 0;
            for (const std::string encoding : {"", "gzip"}) {
                const std::size_t before = site.BodyBytesSent();
                const Timing timing = TimeUpdate(site, 20, 4, encoding, rate);
                allEnded = allEnded && timing.ended;
                const double bytes = static_cast<double>(site.BodyBytesSent() - before);
                if (encoding.empty()) {
                    plainBytes = bytes;
                    plainMs = timing.readingMs;
                }
                // The first page is read twice: once for the count, once for its rows.
                std::printf("%5d %9s %9s %12.0f %9.0f %8.3f %11.1f %8.3f\n", pages,
                            rate == 0 ? "loopback" : "64KiB/s",
                            encoding.empty() ? "plain" : encoding.c_str(), bytes,
                            bytes / (pages + 1), bytes / plainBytes, timing.readingMs,
                            timing.readingMs / plainMs);
            }
        }
        roomdesk::ClearCookieStore();
    }
    if (!allEnded) {
        std::fprintf(stderr, "an update did not reach its finishing\n");
        return 1;
    }
    return 0;
}
