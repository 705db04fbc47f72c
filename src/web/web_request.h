// The one HTTP exchange of the system: a request to the site, run
// synchronously on the caller's thread, with the fixed request headers and the
// process-wide cookie store.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "text/text_ops.h"
#include "web/request_headers.h"

namespace roomdesk {

class RetryBudget;  // web/retry_policy.h

struct WebRequestArgs {
    Text url;
    int method = kGet;  // any value but kPost and kHead is taken as kGet
    Text formText;      // the body of a POST or HEAD when bodyBytes is empty
    // In and out. Present (even empty): the cookie store is neither read nor
    // written, exactly this text is sent as the Cookie header, and on return it
    // holds the merge of itself and the cookies the response set.
    std::optional<Text> cookies;
    // In and out: header lines separated by CR LF; on return the header text as sent.
    Text extraHeaders;
    bool noRedirect = false;
    // In and out: the body of a POST or HEAD; when empty it is filled from formText.
    Bytes bodyBytes;
    // A proxy address; empty for the proxy of the settings or the system (see ProxyRouteFor).
    Text proxy;
    // A GET of a page that may be read again: while the site answers 429 or 503, or the
    // connection breaks before any byte of the answer, it is sent again after a wait, a few
    // times (see PageRetryWait). Never for another method.
    bool retryPage = false;
    // When given, every retry wait of retryPage is taken from it, shared with the other requests
    // of one reading: a wait that no longer fits is not waited, and the response stands.
    std::shared_ptr<RetryBudget> retryBudget;
    // A stop request ends the transfer within a fraction of a second, as
    // AbortAllTransfers() does, for this request alone.
    std::stop_token stop;
};

enum class WebFailure {
    kNone,
    kNotSent,       // no request went out: a bad URL, the abort switch, no memory
    kNoConnection,  // the host could not be resolved or reached
    kTimedOut,
    kDropped,           // the connection failed or closed before the response was complete
    kTooLarge,          // the body passed the size limit
    kAborted,           // AbortAllTransfers() or the request's stop token ended the transfer
    kUntrusted,         // the site's certificate could not be verified; nothing was sent
    kRedirectedAway,    // a form redirected to another site, which was not followed
    kRedirectedToHttp,  // a redirect from https to http, which was not followed
    kOther,             // any other failure of the exchange (TLS, redirects, ...)
};

struct WebResponse {
    Bytes body;  // every byte as received; empty when the exchange failed
    // The status line and header lines of the last response (the one after the
    // last redirect followed), each followed by CR LF, and an empty line; every
    // "Set-Cookie" in any letter case spelled "Set-Cookie".
    Text rawHeaders;
    Text newCookies;                // name=value of each Set-Cookie line, joined by "; "
    std::optional<int> httpStatus;  // the status of the last response, when one arrived
    WebFailure failureKind = WebFailure::kNone;
    Text failure;  // empty for a complete exchange; otherwise what went wrong

    // An HTTP response arrived and was read in full.
    bool Answered() const { return httpStatus.has_value() && failureKind == WebFailure::kNone; }
};

WebResponse WebRequest(WebRequestArgs& args);

// How far WebRequests reads ahead of a response it waits for, in requests per request in flight.
inline constexpr std::size_t kLookAheadPerTransfer = 2;

// Runs the requests, each as WebRequest(args) would, with at most `maxInFlight` of them in flight
// at once (1 or less: one after another) over the calling thread's connections, which later
// requests of the thread reuse. Each response is handed to `onResponse`, with its index, on the
// calling thread and in the order of `requests`, as soon as it and every one before it have
// come; a response that came early waits for its turn. No request starts kLookAheadPerTransfer
// × maxInFlight places or more past the oldest one whose response has not come, so at most that
// many responses are held at once, however late one of them is. A stop request on `stop`, or
// AbortAllTransfers(), ends every transfer in flight within a fraction of a second, and no
// response is handed over after it.
void WebRequests(std::vector<WebRequestArgs>& requests, int maxInFlight,
                 const std::stop_token& stop,
                 const std::function<void(std::size_t, WebResponse)>& onResponse);
// The form every caller of the system uses: no cookies of its own, no extra
// headers, redirects followed, the proxy of the settings or the system.
WebResponse WebRequest(std::string_view url, int method = kGet, std::string_view formText = {},
                       std::stop_token stop = {});
// A GET of a page of the site in that form, retried while the site is busy (see retryPage), its
// retry waits taken from `retries` when given.
WebResponse ReadPage(std::string_view url, std::stop_token stop = {},
                     std::shared_ptr<RetryBudget> retries = {});

}  // namespace roomdesk
