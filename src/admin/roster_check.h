// The administrator roster: the room's administrator pages read, and shown in kRosterList.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "admin/admin_attempt.h"
#include "pager/pager.h"
#include "toolkit/window.h"
#include "web/retry_policy.h"

namespace roomdesk {

// One administrator row of a roster page: group 1 the nickname, group 2 the whole appointment
// date cell (administrators of every year), group 3 the uid of the administrator's removal link.
inline constexpr std::string_view kAdminRowPattern =
    "<td >(.*?)</td>\r\n    <td >(.*?)</td>\r\n     <td><a href=\"/room/my/del_admin/(.*?)\"";

// The text of kRosterStatus when a check has read every page, UTF-8.
inline constexpr std::string_view kRosterCheckedText = "后宫检查完毕！";
// The text of kRosterStatus when the site answered as to a client that is not logged in, UTF-8.
inline constexpr std::string_view kRosterLoggedOutText = "检查失败：登录已失效，请重新登录";

// The rows of one roster page, columns uid, nickname, date: one per match of kAdminRowPattern,
// in page order, each cell's HTML text decoded.
std::vector<ListView::Row> AdminRowsOf(std::string_view pageText);

// How a roster check ended.
enum class RosterEnd {
    kComplete,    // every page the pager claims was read
    kIncomplete,  // pages failed, or the pager claimed more than kMaxPageCount
    kFailed,      // the first read, which gives the page count, failed: nothing was read
    kLoggedOut,   // the site's logged-out answer came for a page
    kStopped,     // the check was asked to stop
};

struct RosterOutcome {
    RosterEnd end = RosterEnd::kComplete;
    // The administrators read, columns uid, nickname, date, in page order; a page that failed
    // gives none.
    std::vector<ListView::Row> rows;
    PagesRead pages;  // the pages asked for, those that failed and the first one's failure
    // How the first read failed (kFailed), or the first page that failed (kIncomplete).
    std::optional<ExchangeFailure> failure;
};

// The text of kRosterStatus that ends a check that was not stopped: kRosterCheckedText, or
// "后宫检查完毕，但…" with what was missed, the failure of the first read, or
// kRosterLoggedOutText.
Text RosterEndText(const RosterOutcome& outcome);

// Reads the roster: the page count ("共 N 页") from roster page 1, then pages 1 to N, up to
// `pagesInFlight` at once, each page's rows handed to `onRows` (when given) as the page comes, in
// page order, and kept in the outcome.
//
// A page whose exchange fails (no complete response, or an error status) is skipped and the
// others are read (kIncomplete). The first read, which gives the count, ends the check when it
// fails (kFailed). A page that came but holds no pager or no row is no failure: it gives no page
// or no row. A pager that claims more than kMaxPageCount pages has the first kMaxPageCount read
// (kIncomplete). The site's logged-out answer to any page ends the check at once: no further page
// is asked for and those in flight are aborted. A stop request on `stop` aborts the request under
// way and ends the check (kStopped) with nothing more handed over. The retries of the check's
// pages wait `retryWaits` in all at most (RetryBudget): a page that would wait past it fails as
// it came. Shows nothing itself.
RosterOutcome CheckRoster(std::string_view baseAddress, int pagesInFlight,
                          const std::stop_token& stop = {},
                          const std::function<void(std::vector<ListView::Row>)>& onRows = {},
                          std::chrono::milliseconds retryWaits = kRetryWaitBudget);

// The body of a roster worker. Writes "正在检查后宫！" to kRosterStatus, empties kRosterList, reads
// the page count ("共 N 页") from roster page 1, then reads pages 1 to N and appends one row per
// administrator: uid, nickname, appointment date. A page's rows are appended together, so the
// list grows page by page. Ends with "后宫检查完毕！".
//
// A page whose exchange fails (no complete response, or an error status) is skipped and the
// others are read; the check then ends with "后宫检查完毕，但有N页读取失败：" and the failure of
// the first page that failed. The first read, which gives the count, ends the check when it
// fails, and kRosterStatus tells why. A page that came but holds no pager or no row is no failure:
// it gives no page or no row. A pager that claims more than kMaxPageCount pages has the first
// kMaxPageCount read, and the end text says so.
//
// The site's logged-out answer (web/logged_out.h) to any page ends the check at once: no further
// page is asked for, those in flight are aborted, kRosterList gets back the rows it showed before
// the check, and kRosterStatus says kRosterLoggedOutText.
//
// When the worker is asked to stop (the window closes, or a new check replaces this one), the
// request under way is aborted and the check writes nothing more.
//
// Gives how the check ended.
RosterOutcome CheckRoster(Window& window, std::string_view baseAddress,
                          int pagesInFlight = kDefaultPagesInFlight);

}  // namespace roomdesk
