#include "admin/roster_check.h"

#include <optional>
#include <stop_token>
#include <vector>

#include "form/main_window_layout.h"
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

constexpr std::string_view kPagePath = "/room/my/room_admin?page=";
constexpr std::string_view kChecking = "正在检查后宫！";
constexpr std::string_view kIncompleteLead = "后宫检查完毕";

// One roster page: its text, or the failure message of the exchange when none came.
struct RosterPage {
    Text text;
    Text failure;
    bool loggedOut = false;  // the site's logged-out answer came instead
};

RosterPage RosterPageOf(const WebResponse& response) {
    if (LoggedOutAnswer(response)) return {{}, {}, true};
    if (ExchangeFailed(response)) return {{}, FailureMessage(response)};
    if (std::optional<Text> text =
            CharsetBytesToAnsi(response.body, ResponseCharset(response.rawHeaders))) {
        return {*std::move(text), {}};
    }
    return {Utf8ToAnsi(BytesToText(response.body)), {}};
}

// Puts back the rows the roster showed before the check and says that the login is gone.
void EndLoggedOut(StatusBar& status, ListView& roster, std::vector<ListView::Row> shown) {
    roster.DeleteAllRows();
    if (!shown.empty()) roster.AppendRows(std::move(shown));
    status.SetText(Utf8ToAnsi(kRosterLoggedOutText));
}

Text PageUrl(const Text& base, int page) { return base + Text(kPagePath) + NumberToText(page); }

}  // namespace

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

void CheckRoster(Window& window, std::string_view baseAddress, int pagesInFlight) {
    const Text base(baseAddress);
    const std::stop_token stop = ThisWorkerStopToken();
    StatusBar& status = window.Status(kRosterStatus);
    ListView& roster = window.List(kRosterList);
    status.SetText(Utf8ToAnsi(kChecking));
    std::vector<ListView::Row> shown = roster.Rows();
    roster.DeleteAllRows();

    // Page 1 is read once for the count alone and again as the first page of rows. Without the
    // count nothing can be read, so a failure here ends the check.
    const RosterPage first = RosterPageOf(ReadPage(PageUrl(base, 1), stop));
    if (stop.stop_requested()) return;
    if (first.loggedOut) return EndLoggedOut(status, roster, std::move(shown));
    if (!first.failure.empty()) return status.SetText(first.failure);
    PagesRead pages = PagesToRead(PageCountOf(first.text));
    std::vector<WebRequestArgs> requests(static_cast<std::size_t>(pages.read));
    for (int page = 1; page <= pages.read; ++page) {
        WebRequestArgs& request = requests[static_cast<std::size_t>(page - 1)];
        request.url = PageUrl(base, page);
        request.retryPage = true;
    }
    // The first logged-out answer stops the pages in flight and asks for no more.
    std::stop_source pagesStop;
    const std::stop_callback forward(stop, [&] { pagesStop.request_stop(); });
    bool loggedOut = false;
    WebRequests(requests, pagesInFlight, pagesStop.get_token(),
                [&](std::size_t, const WebResponse& response) {
                    if (loggedOut) return;
                    const RosterPage page = RosterPageOf(response);
                    if (page.loggedOut) {
                        loggedOut = true;
                        pagesStop.request_stop();
                    } else if (page.failure.empty()) {
                        roster.AppendRows(AdminRowsOf(page.text));
                    } else if (pages.failed++ == 0) {
                        pages.firstFailure = page.failure;
                    }
                });
    if (stop.stop_requested()) return;
    if (loggedOut) return EndLoggedOut(status, roster, std::move(shown));
    status.SetText(PagesReadText(kRosterCheckedText, kIncompleteLead, pages));
}

}  // namespace roomdesk
