/*
 * Requests numbered pages concurrently and hands them over in page order. The reading ends when
 * the caller stops it, when onPage declines a page, or when the site gives its logged-out answer.
 */
#include "pager/numbered_pages.h"

#include <vector>

#include "web/logged_out.h"

namespace roomdesk {

bool ReadNumberedPages(const Text& pageUrl, int count, int inFlight, const std::stop_token& stop,
                       const std::shared_ptr<RetryBudget>& retries, const OnNumberedPage& onPage) {
    std::vector<WebRequestArgs> requests(static_cast<std::size_t>(count));
    for (int page = 1; page <= count; ++page) {
        WebRequestArgs& request = requests[static_cast<std::size_t>(page - 1)];
        request.url = pageUrl + NumberToText(page);
        request.retryPage = true;
        request.retryBudget = retries;
    }
    // The pages' own stop: the caller's, the reader's end or the first logged-out answer, which
    // aborts the pages in flight and asks for no more.
    std::stop_source pagesStop;
    // Forwards the caller's stop into pagesStop for as long as forward lives, which covers the
    // whole WebRequests call.
    const std::stop_callback forward(stop, [&] { pagesStop.request_stop(); });
    bool loggedOut = false;
    bool ended = false;
    WebRequests(requests, inFlight, pagesStop.get_token(),
                [&](std::size_t index, WebResponse response) {
                    // Responses that are still delivered after the stop was requested are dropped
                    // here.
                    if (loggedOut || ended) return;
                    if (LoggedOutAnswer(response)) {
                        loggedOut = true;
                        pagesStop.request_stop();
                        return;
                    }
                    if (!onPage(static_cast<int>(index) + 1, response)) {
                        ended = true;
                        pagesStop.request_stop();
                    }
                });
    // An end asked for by onPage or by the caller's stop gives false, just as a complete reading
    // does.
    return loggedOut;
}

}  // namespace roomdesk
