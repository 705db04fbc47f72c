#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "site/site_data.h"

// The HTML pages of the site. Rows of the gift and roster tables are laid out byte for byte as
// the program's row patterns expect; every nickname is HTML-escaped.
namespace roomdesk::site {

inline constexpr int kRowsPerPage = 20;

// The number of pages for `rows` rows: at least 1, so an empty list shows "共 1 页".
int PageCount(std::size_t rows);

// The rows [first, end) of a list of `rows` rows that page `page` (1-based) shows; empty beyond
// the last page.
std::pair<std::size_t, std::size_t> PageSlice(std::size_t rows, int page);

// A gift-income page: `shown` are the gifts of page `query.page` (1-based) of the period's
// `periodGifts` gifts, newest first (PageSlice); the page lists them and shows the pager "共 N
// 页" after the table. `query` fills the filter form.
struct ProfitQuery {
    std::string time1, time2;
    int seltype = 1;
    int page = 1;
};
std::string ProfitPage(const std::vector<Gift>& shown, std::size_t periodGifts,
                       const ProfitQuery& query);

// A bare gift-income page of `rows` gift rows of 100 and the pager "共 `pages` 页", as a site
// that sends more than any room has may make it: row i (from 0) names the viewer "v" and the
// last nine digits of (firstRow + i) % viewers, or of firstRow + i when `viewers` is 0.
std::string GiftRowsPage(std::size_t rows, std::size_t firstRow, std::size_t viewers, int pages);

// The administrator roster, page `page` of `admins`, with its pager.
std::string RosterPage(const std::vector<Administrator>& admins, int page);

// The room's own page (what "/room/my/" shows): links only, none of the markers.
std::string RoomPage(const std::string& owner);

// What a member page shows to a visitor who has not logged in.
std::string LoginPage();

// A short error page for a status fault.
std::string ErrorPage(int status);

}  // namespace roomdesk::site
