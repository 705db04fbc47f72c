// A room for the benchmarks that update a week against the stand-in site: `pages` pages of gifts
// of 100 on `today`, given in turn by `viewers` viewers ("v0", "v1", ...), one second apart.
#pragma once

#include <cstdio>
#include <string>

#include "site/site_data.h"

namespace roomdesk::bench {

// The gift rows the site shows on a page.
inline constexpr int kRowsPerPage = 20;

inline site::SiteData WeekOfGifts(int pages, int viewers, const std::string& today) {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    for (int i = 0; i < pages * kRowsPerPage; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
        data.gifts.push_back({.viewer = "v" + std::to_string(i % viewers),
                              .date = today,
                              .time = time,
                              .amount = 100});
    }
    return data;
}

}  // namespace roomdesk::bench
