#include "pager/numbered_pages.h"

#include <vector>

#include "web/logged_out.h"

namespace roomdesk {

bool ReadNumberedPages(const Text& pageUrl, int count, int inFlight, const std::stop_token& stop,
                       const OnNumberedPage& onPage) {
    std::vector<WebRequestArgs> requests(static_cast<std::size_t>(count));
    for (int page = 1; page <= count; ++page) {
        WebRequestArgs& request = requests[static_cast<std::size_t>(page - 1)];
        request.url = pageUrl + NumberToText(page);
        request.retryPage = true;
    }
    // The pages' own stop: the caller's, or the first logged-out answer, which aborts the pages in
    // flight and asks for no more.
    std::stop_source pagesStop;
    const std::stop_callback forward(stop, [&] { pagesStop.request_stop(); });
    bool loggedOut = false;
    WebRequests(requests, inFlight, pagesStop.get_token(),
                [&](std::size_t index, const WebResponse& response) {
                    if (loggedOut) return;
                    if (LoggedOutAnswer(response)) {
                        loggedOut = true;
                        pagesStop.request_stop();
                        return;
                    }
                    onPage(static_cast<int>(index) + 1, response);
                });
    return loggedOut;
}

}  // namespace roomdesk
