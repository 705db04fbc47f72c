// Reading the numbered pages of a paged list (gift income, administrators) from the site.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "text/text_ops.h"
#include "web/retry_policy.h"
#include "web/web_request.h"

namespace roomdesk {

// Told of each numbered page that was read: its number, from 1, and its response, which it may
// take apart. Gives false to end the reading there: no further page is asked for, and those in
// flight are aborted and not handed over.
using OnNumberedPage = std::function<bool(int page, WebResponse& response)>;

// Reads pages 1 to `count` of `pageUrl` (the page number appended), each request retried as a page
// is, up to `inFlight` at once, and hands each response to `onPage` on the calling thread, in page
// order however they arrive. The site's logged-out answer (web/logged_out.h) to any page ends the
// reading at once: no further page is asked for, those in flight are aborted, and neither it nor
// any later page is handed over; gives true then. A stop request on `stop` ends the reading as
// WebRequests does. The retries of every page draw on `retries` (see RetryBudget).
bool ReadNumberedPages(const Text& pageUrl, int count, int inFlight, const std::stop_token& stop,
                       const std::shared_ptr<RetryBudget>& retries, const OnNumberedPage& onPage);

}  // namespace roomdesk
