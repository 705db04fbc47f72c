/*
 * Reads the room's administrator roster from the site page by page and turns each page into list
 * rows. CheckRoster first reads page 1 for the page count, then hands the numbered pages to
 * ReadNumberedPages, whose callback converts each response with RosterPageOf. That callback either
 * appends the page's rows to the outcome and to onRows, or counts the page as failed in
 * outcome.pages and keeps the first failure. One RetryBudget, held by a shared_ptr, is drawn on by
 * the first read and by every numbered read of the same check. The window overload clears the
 * list, streams the rows into it, puts the old rows back on a logged-out answer, and writes the
 * end text to the status bar.
 */
#include "admin/roster_check.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "form/main_window_layout.h"
#include "pager/numbered_pages.h"
#include "pager/pager.h"
#include "text/encoding.h"
#include "text/html_text.h"
#include "text/regex_object.h"
#include "web/failure_message.h"
#include "web/logged_out.h"
#include "web/response_headers.h"
#include "web/web_request.h"

namespace roomdesk {

namespace {

// PageUrl and ReadNumberedPages both append the page number after "page=", so page 3 is read at
// the base address followed by this path and "3".
constexpr std::string_view kPagePath = "/room/my/room_admin?page=";
// UTF-8 texts, converted with Utf8ToAnsi or PagesReadText before they are shown; kIncompleteLead
// opens the end text of an incomplete check.
constexpr std::string_view kChecking = "正在检查后宫！";
constexpr std::string_view kIncompleteLead = "后宫检查完毕";

// One roster page: its text, or how the exchange failed when none came.
struct RosterPage {
    Text text;
    std::optional<ExchangeFailure> failure;
    bool loggedOut = false;  // the site's logged-out answer came instead
};

// The logged-out test comes first, so that answer is reported as loggedOut and never as an
// exchange failure, even when the response would also count as failed.
RosterPage RosterPageOf(const WebResponse& response) {
    if (LoggedOutAnswer(response)) return {{}, std::nullopt, true};
    if (ExchangeFailed(response)) return {{}, ExchangeFailureOf(response)};
    // The body is decoded with the charset named in the raw headers; when that conversion gives
    // nothing, the body is taken as UTF-8 instead.
    if (std::optional<Text> text =
            CharsetBytesToAnsi(response.body, ResponseCharset(response.rawHeaders))) {
        return {*std::move(text), std::nullopt};
    }
    return {Utf8ToAnsi(BytesToText(response.body)), std::nullopt};
}

Text PageUrl(const Text& base, int page) { return base + Text(kPagePath) + NumberToText(page); }

}  // namespace

// RegexObject matches are numbered from 1 here. Group 3 (uid) goes first, then group 1 (nickname),
// then group 2 (date), which gives the row order uid, nickname, date. A page with no match gives
// an empty vector.
std::vector<ListView::Row> AdminRowsOf(std::string_view pageText) {
    RegexObject regex;
    regex.Create(kAdminRowPattern, pageText);
    std::vector<ListView::Row> rows;
    rows.reserve(regex.MatchCount());
    for (int match = 1; match <= regex.MatchCount(); ++match) {
        rows.push_back({DecodeHtmlText(regex.SubMatchText(match, 3)),
                        DecodeHtmlText(regex.SubMatchText(match, 1)),
                        DecodeHtmlText(regex.SubMatchText(match, 2))});
    }
    return rows;
}

// Only logged-out and failed checks have texts of their own. Complete, incomplete and stopped
// checks all break out to PagesReadText, which works from outcome.pages. A kFailed outcome that
// holds no failure gives the empty text.
Text RosterEndText(const RosterOutcome& outcome) {
    switch (outcome.end) {
        case RosterEnd::kLoggedOut:
            return Utf8ToAnsi(kRosterLoggedOutText);
        case RosterEnd::kFailed:
            return outcome.failure ? outcome.failure->message : Text();
        case RosterEnd::kComplete:
        case RosterEnd::kIncomplete:
        case RosterEnd::kStopped:
            break;
    }
    return PagesReadText(kRosterCheckedText, kIncompleteLead, outcome.pages);
}

RosterOutcome CheckRoster(std::string_view baseAddress, int pagesInFlight,
                          const std::stop_token& stop,
                          const std::function<void(std::vector<ListView::Row>)>& onRows,
                          std::chrono::milliseconds retryWaits) {
    const Text base(baseAddress);
    const auto retries = std::make_shared<RetryBudget>(retryWaits);
    RosterOutcome outcome;
    // ended moves the outcome out, so each call to it must be the last use of outcome on that
    // path.
    auto ended = [&outcome](RosterEnd end) {
        outcome.end = end;
        return std::move(outcome);
    };

    // Page 1 is read once for the count alone and again as the first page of rows. Without the
    // count nothing can be read, so a failure here ends the check.
    RosterPage first = RosterPageOf(ReadPage(PageUrl(base, 1), stop, retries));
    // Stop is tested before logged-out and failure, so a stopped check reports kStopped whatever
    // the first response was.
    if (stop.stop_requested()) return ended(RosterEnd::kStopped);
    if (first.loggedOut) return ended(RosterEnd::kLoggedOut);
    if (first.failure) {
        outcome.failure = std::move(first.failure);
        return ended(RosterEnd::kFailed);
    }
    // pages is a reference into outcome, so the callback's counts land in the returned outcome.
    PagesRead& pages = outcome.pages;
    pages = PagesToRead(PageCountOf(first.text));
    const bool loggedOut =
        ReadNumberedPages(base + Text(kPagePath), pages.read, pagesInFlight, stop, retries,
                          [&](int, WebResponse& response) {
                              RosterPage page = RosterPageOf(response);
                              if (!page.failure) {
                                  std::vector<ListView::Row> rows = AdminRowsOf(page.text);
                                  outcome.rows.insert(outcome.rows.end(), rows.begin(), rows.end());
                                  if (onRows) onRows(std::move(rows));
                              } else if (pages.failed++ == 0) {
                                  pages.firstFailure = page.failure->message;
                                  outcome.failure = std::move(page.failure);
                              }
                              return true;
                          });
    // This order matches the first read: a stop outranks a logged-out answer.
    if (stop.stop_requested()) return ended(RosterEnd::kStopped);
    if (loggedOut) return ended(RosterEnd::kLoggedOut);
    const bool capped = pages.claimed > pages.read;
    // A check is complete only when no page failed and the count was not capped. For example,
    // failed 0 with claimed 12 and read 10 gives kIncomplete.
    return ended(pages.failed == 0 && !capped ? RosterEnd::kComplete : RosterEnd::kIncomplete);
}

RosterOutcome CheckRoster(Window& window, std::string_view baseAddress, int pagesInFlight) {
    StatusBar& status = window.Status(kRosterStatus);
    ListView& roster = window.List(kRosterList);
    status.SetText(Utf8ToAnsi(kChecking));
    // The rows shown before the check are copied before the list is cleared, so a logged-out
    // answer can put them back.
    std::vector<ListView::Row> shown = roster.Rows();
    roster.DeleteAllRows();

    RosterOutcome outcome = CheckRoster(
        baseAddress, pagesInFlight, ThisWorkerStopToken(),
        [&roster](std::vector<ListView::Row> rows) { roster.AppendRows(std::move(rows)); });
    // A stopped check returns without writing the status, so a check that was replaced writes
    // nothing more.
    if (outcome.end == RosterEnd::kStopped) return outcome;
    if (outcome.end == RosterEnd::kLoggedOut) {
        // The rows the roster showed before the check come back.
        roster.DeleteAllRows();
        if (!shown.empty()) roster.AppendRows(std::move(shown));
    }
    status.SetText(RosterEndText(outcome));
    return outcome;
}

}  // namespace roomdesk
