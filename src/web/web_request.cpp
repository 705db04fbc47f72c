#include "web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "text/encoding.h"
#include "web/cookie_merge.h"
#include "web/cookie_store_share.h"
#include "web/curl_handles.h"
#include "web/curl_transfer.h"
#include "web/proxy_choice.h"
#include "web/redirect_policy.h"
#include "web/response_headers.h"
#include "web/retry_policy.h"
#include "web/tls_options.h"
#include "web/web_session.h"

namespace roomdesk {

namespace {

// The most redirects one request follows.
constexpr int kMaxRedirects = 10;
// Only the web's own schemes, for the URL and for every redirect.
constexpr char kProtocols[] = "http,https";

// What the callbacks collect of the response currently arriving.
struct Received {
    Bytes body;
    std::vector<Text> headerLines;  // status line first, without line ends
    std::size_t maxBodyBytes = 0;
    bool overLimit = false;
    // A HEAD with a body goes out as a custom request, for which libcurl would
    // wait for the body that a HEAD reply announces but never sends; the
    // exchange ends with the header block of the first final response instead.
    bool endWithHeaders = false;
    bool headersEnded = false;
    // A redirect of this response that was not followed, and why (see Exchange::FollowRedirect).
    RedirectVerdict redirect = RedirectVerdict::kFollow;
    // The body as it came over the wire, before decoding: how many bytes and the last four.
    std::size_t wireBytes = 0;
    std::string wireTail;
};

// The text after the first space: the status code and reason of a status line.
std::string_view TextAfterSpace(std::string_view line) {
    const std::size_t space = line.find(' ');
    return space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
}

// libcurl hands over one whole header line per call. A status line starts a
// new response (after a 1xx answer or a proxy's CONNECT reply), so what came
// before it is forgotten.
std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto& received = *static_cast<Received*>(user);
    std::string_view line(data, size * count);
    while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        received.headerLines.clear();
        received.body.clear();
        received.wireBytes = 0;
        received.wireTail.clear();
    }
    if (!line.empty()) {
        received.headerLines.emplace_back(line);
    } else if (received.endWithHeaders && !received.headerLines.empty() &&
               ToInteger(TextAfterSpace(received.headerLines.front())) >= 200) {
        received.headersEnded = true;
        return 0;  // ends the transfer
    }
    return size * count;
}

std::size_t OnBodyBytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto& received = *static_cast<Received*>(user);
    const std::size_t length = size * count;
    if (received.body.size() + length > received.maxBodyBytes) {
        received.overLimit = true;
        return 0;  // ends the transfer
    }
    received.body.append(data, length);
    return length;
}

// libcurl shows the bytes of a body as they came, before it decodes them, to a debug function.
int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    if (type != CURLINFO_DATA_IN) return 0;
    auto& received = *static_cast<Received*>(user);
    received.wireBytes += size;
    received.wireTail.append(data, size);
    if (received.wireTail.size() > 4) received.wireTail.erase(0, received.wireTail.size() - 4);
    return 0;
}

// The value of the last header line named `name` (letter case ignored) of the response, as sent.
Text ReceivedHeaderAsSent(const Received& received, std::string_view name) {
    Text value;
    const Text prefix = ToLower(name) + ":";
    for (const Text& line : received.headerLines) {
        if (ToLower(line.substr(0, prefix.size())) == prefix) {
            value = TrimText(line.substr(prefix.size()));
        }
    }
    return value;
}

// The same, lower-cased.
Text ReceivedHeader(const Received& received, std::string_view name) {
    return ToLower(ReceivedHeaderAsSent(received, name));
}

// Whether a gzip body ended before its stream did. A body that ends when the connection closes
// has no length to be checked against, and libcurl hands over what it could decode of a cut
// stream as if it were whole; the gzip trailer ends with the decoded length, which a cut stream
// does not. A chunked body carries its own end, which libcurl checks.
bool GzipBodyCut(const Received& received) {
    const Text encoding = ReceivedHeader(received, "Content-Encoding");
    if (received.wireBytes == 0 || (encoding != "gzip" && encoding != "x-gzip") ||
        ReceivedHeader(received, "Transfer-Encoding").find("chunked") != Text::npos) {
        return false;
    }
    if (received.wireTail.size() < 4) return true;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) {
        length = (length << 8) | static_cast<unsigned char>(received.wireTail[i]);
    }
    return length != static_cast<std::uint32_t>(received.body.size());
}

// The header text as received: every line followed by CR LF, then an empty line.
Text JoinHeaderLines(const std::vector<Text>& lines) {
    if (lines.empty()) return {};
    Text joined;
    for (const Text& line : lines) {
        joined += line;
        joined += "\r\n";
    }
    return joined + "\r\n";
}

// libcurl leaves out a custom header written "Name:" with nothing after the
// colon; written "Name;" it sends the line "Name:".
Text CurlHeaderLine(const Text& line) {
    const std::size_t colon = line.find(':');
    if (colon == Text::npos || line.find_first_not_of(" \t", colon + 1) != Text::npos) return line;
    return line.substr(0, colon) + ';';
}

// The lines of the header text as libcurl's list, plus an empty "Expect:" so
// that a large body goes out with the headers instead of after a
// "100-continue". libcurl's own "Accept: */*" never goes out: the header text
// always holds an "Accept:" line, which takes its place.
bool BuildHeaderList(std::string_view headerText, HeaderList& list) {
    for (const Text& line : SplitText(headerText, "\r\n")) {
        if (line.empty()) continue;
        if (!AppendHeader(list, CurlHeaderLine(line).c_str())) return false;
    }
    return AppendHeader(list, "Expect:");
}

// The agent as libcurl's User-Agent value: up to the first line end, so that a
// header text that names the agent oddly cannot add header lines through it.
Text AgentValue(const Text& agent) { return agent.substr(0, agent.find_first_of("\r\n")); }

void SetMethodAndBody(CURL* easy, HttpMethod method, const Bytes& body, Received& received) {
    if (method == kGet) return;  // a fresh handle sends GET without a body
    if (method == kHead && body.empty()) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);  // libcurl's own HEAD
        return;
    }
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    // libcurl's HEAD never sends a body, so a HEAD with one goes out as a POST
    // under the verb HEAD (see Received::endWithHeaders).
    if (method == kHead) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "HEAD");
        received.endWithHeaders = true;
    }
}

struct FailureText {
    WebFailure kind;
    std::string_view what;
};

FailureText Classify(CURLcode code, const Received& received, bool answered, bool tunnelRefused) {
    if (code == CURLE_WRITE_ERROR && received.headersEnded) code = CURLE_OK;
    if (code == CURLE_OK && !received.endWithHeaders && GzipBodyCut(received)) {
        return {WebFailure::kDropped, "the connection broke before the response was complete"};
    }
    if (received.redirect == RedirectVerdict::kOtherOrigin) {
        return {WebFailure::kRedirectedAway, "the site redirected the request to another site"};
    }
    if (received.redirect == RedirectVerdict::kDownToHttp) {
        return {WebFailure::kRedirectedToHttp,
                "the site redirected the request from https to http"};
    }
    if (code != CURLE_OK && tunnelRefused) return {WebFailure::kNoConnection, "the proxy refused"};
    if (CertificateRefused(code)) {
        return {WebFailure::kUntrusted, "the site's certificate could not be verified"};
    }
    switch (code) {
        case CURLE_OK:
            return {WebFailure::kNone, {}};
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_FAILED_INIT:
        case CURLE_OUT_OF_MEMORY:
            if (!answered) return {WebFailure::kNotSent, "the request could not be sent"};
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY:
            return {WebFailure::kNoConnection, "no connection to the site"};
        case CURLE_OPERATION_TIMEDOUT:
            return {WebFailure::kTimedOut, "the site did not answer in time"};
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return {WebFailure::kDropped, "the connection broke before the response was complete"};
        case CURLE_FILESIZE_EXCEEDED:
            return {WebFailure::kTooLarge, "the response body is over the size limit"};
        case CURLE_WRITE_ERROR:
            if (received.overLimit) {
                return {WebFailure::kTooLarge, "the response body is over the size limit"};
            }
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            return {WebFailure::kAborted, "the transfer was aborted"};
        default:
            break;
    }
    return {WebFailure::kOther, "the exchange failed"};
}

WebResponse Failed(WebFailure kind, std::string_view what) {
    WebResponse response;
    response.failureKind = kind;
    response.failure = Text(what);
    return response;
}

// Where the request goes, how long it may take and whether its connection may
// serve later requests. A form goes out on a connection of its own, closed after
// its answer: libcurl sends a request again by itself when a kept-alive
// connection turns out dead before any byte of the answer, and a form must never
// be sent twice; a fresh connection is never retried so.
void SetRoute(CURL* easy, const Text& url, bool form, const Text& proxy,
              const WebSettings& settings, std::chrono::milliseconds timeLeft) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    // Redirects are followed by Exchange::FollowRedirect alone, each hop judged there.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Every encoding this libcurl can decode is asked for (gzip and deflate at least); the body
    // handed back is the decoded one, and the size limit counts decoded bytes.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // A proxy of the caller's is used alone; without one, the settings' or the system's.
    if (!proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    } else if (const ProxyRoute route = ProxyRouteFor(url, settings.proxy);
               !route.fromEnvironment) {
        curl_easy_setopt(easy, CURLOPT_PROXY, route.proxy.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, route.noProxy.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLeft.count()));
    if (form || !settings.reuseConnections) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
}

void SetReceiver(CURL* easy, Received& received, char* error) {
    // A body over the limit announced by Content-Length fails before it comes;
    // one of unannounced length fails in OnBodyBytes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(received.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    // The debug function sees only what libcurl shows when verbose; it prints nothing.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &received);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
}

// Whether an absolute URL is one of the web's own schemes.
bool IsWebUrl(std::string_view url) {
    const Text lower = ToLower(url);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// One exchange from its preparation to its response: the easy handle with
// everything it refers to, so that a transfer may run alone or among others.
// A redirect that is followed is a new hop of the same exchange, with a handle
// of its own.
class Exchange {
public:
    explicit Exchange(WebRequestArgs& args) : args_(args) { Prepare(); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The handle to run; null when the request could not be sent (see Refused).
    CURL* Handle() const { return refused_ ? nullptr : easy_.get(); }
    // Why nothing was sent, when Handle() is null.
    const WebResponse& Refused() const { return *refused_; }
    // The one place where a redirect is followed. After the transfer of Handle() ended with
    // `code`: true when its answer sends the request on, and Handle() is now the next hop's;
    // false when the exchange is over, and Finish(code) gives its response. Every hop, whatever
    // its status, is judged here: only a redirect status with a Location goes on, and only where
    // JudgeRedirect lets it.
    bool FollowRedirect(CURLcode code);
    // The response once the transfer has ended with `code`.
    WebResponse Finish(CURLcode code);
    // Runs the exchange, its redirects followed, on the calling thread.
    WebResponse Perform(const std::stop_token& stop);

private:
    void Prepare();
    // Makes the handle of the hop to `url`; false when it could not be made.
    bool StartHop(const Text& url);

    WebRequestArgs& args_;
    std::optional<WebResponse> refused_;
    WebSettings settings_;
    std::chrono::steady_clock::time_point deadline_;
    HttpMethod method_ = kGet;
    Text headerText_;  // the header text of the first hop, handed back as sent
    Text agent_;
    Bytes body_;
    // The hop under way: where it goes, how, and how many redirects led there.
    Text hopUrl_;
    HttpMethod hopMethod_ = kGet;
    bool hopSendsBody_ = false;
    int redirects_ = 0;
    // Why the exchange ended at a redirect it could not follow, beside the transfer's result.
    std::optional<FailureText> stopped_;
    // Declared before the handle, which refers to them until it is cleaned up.
    HeaderList headers_;
    Received received_;
    char error_[CURL_ERROR_SIZE] = "";
    EasyHandle easy_;
};

void Exchange::Prepare() {
    InitWeb();
    if (TransfersAborted() || args_.stop.stop_requested()) {
        refused_ = Failed(WebFailure::kAborted, "the transfer was aborted");
        return;
    }
    settings_ = CurrentWebSettings();
    deadline_ = std::chrono::steady_clock::now() + settings_.totalTimeout;
    method_ = EffectiveMethod(args_.method);
    agent_ = AgentValue(UserAgentFrom(args_.extraHeaders));
    headerText_ = BuildHeaderText(args_.extraHeaders, args_.url, args_.cookies);
    body_ = args_.bodyBytes;
    if (method_ != kGet && body_.empty()) body_ = TextToBytes(args_.formText);
    hopMethod_ = method_;
    hopSendsBody_ = method_ != kGet;
    if (!StartHop(args_.url)) {
        refused_ = Failed(WebFailure::kNotSent, "the request could not be prepared");
    }
}

bool Exchange::StartHop(const Text& url) {
    easy_.reset();  // before what it refers to changes
    headers_.reset();
    received_ = Received{};
    error_[0] = '\0';
    hopUrl_ = url;
    // A cookie text of the caller's own goes only to the site it was given for: a hop to another
    // origin carries none, and stays away from the store as well.
    std::optional<Text> cookies = args_.cookies;
    if (cookies && redirects_ > 0 &&
        JudgeRedirect(args_.url, url, kPost, true) != RedirectVerdict::kFollow) {
        cookies = Text();
    }
    const Text headerText =
        redirects_ == 0 ? headerText_ : BuildHeaderText(args_.extraHeaders, args_.url, cookies);
    CURLSH* const store = cookies ? nullptr : CookieStoreShare();
    received_.maxBodyBytes = settings_.maxBodyBytes;
    easy_.reset(curl_easy_init());
    if (!easy_ || !BuildHeaderList(headerText, headers_) || (!cookies && store == nullptr)) {
        return false;
    }
    CURL* const easy = easy_.get();
    if (!SetTlsOptions(easy)) return false;
    const auto timeLeft = std::max(
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()),
        std::chrono::milliseconds(1));
    const bool form = hopMethod_ == kPost || (hopSendsBody_ && !body_.empty());
    SetRoute(easy, url, form, ProxyForUrl(ProxyText(url, args_.proxy), url), settings_, timeLeft);
    SetReceiver(easy, received_, error_);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_.get());
    static const Bytes kNoBody;
    SetMethodAndBody(easy, hopMethod_, hopSendsBody_ ? body_ : kNoBody, received_);
    // With a cookie text of the caller's own, the handle stays away from the
    // store and its cookie engine stays off: only the Cookie line of the header
    // text goes out, and the cookies received are left to MergeCookies.
    if (store != nullptr) {
        curl_easy_setopt(easy, CURLOPT_SHARE, store);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the engine, over the store
    }
    return true;
}

bool Exchange::FollowRedirect(CURLcode code) {
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    // A HEAD with a body ends at its header block, which is all of its answer.
    const bool complete = code == CURLE_OK || (code == CURLE_WRITE_ERROR && received_.headersEnded);
    if (!complete || args_.noRedirect || !IsRedirectStatus(static_cast<int>(status))) {
        return false;
    }
    const Text location = ReceivedHeaderAsSent(received_, "Location");
    if (location.empty()) return false;  // nowhere to go: the answer itself
    const Text to = ResolveLocation(hopUrl_, location);
    // A form is judged as the form it was sent as, on every hop after it, even one that goes on
    // as a GET: its answer never comes from another site.
    received_.redirect = JudgeRedirect(hopUrl_, to, method_, !body_.empty());
    if (received_.redirect != RedirectVerdict::kFollow) return false;
    if (to.empty() || !IsWebUrl(to)) {
        stopped_ = {WebFailure::kOther, "the site redirected the request to no web address"};
        return false;
    }
    if (redirects_ == kMaxRedirects) {
        stopped_ = {WebFailure::kOther, "the site redirected the request too many times"};
        return false;
    }
    if (std::chrono::steady_clock::now() >= deadline_) {
        stopped_ = {WebFailure::kTimedOut, "the site did not answer in time"};
        return false;
    }
    if (args_.cookies) {
        Text received = CookiesSetBy(SpellSetCookie(JoinHeaderLines(received_.headerLines)));
        MergeCookies(*args_.cookies, received);
    }
    // As browsers do: 301, 302 and 303 go on without the body, a POST as a GET; 307 and 308
    // repeat the request as it was.
    if (status != 307 && status != 308) {
        if (hopMethod_ == kPost) hopMethod_ = kGet;
        hopSendsBody_ = false;
    }
    ++redirects_;
    if (StartHop(to)) return true;
    stopped_ = {WebFailure::kOther, "the redirect could not be followed"};
    return false;
}

WebResponse Exchange::Finish(CURLcode code) {
    long status = 0;
    long tunnelStatus = 0;  // the proxy's answer to the CONNECT of an https URL
    if (easy_) {
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy_.get(), CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    }
    const FailureText failure =
        stopped_ ? *stopped_ : Classify(code, received_, status > 0, tunnelStatus >= 300);
    WebResponse response;
    if (failure.kind != WebFailure::kNotSent) {
        args_.extraHeaders = headerText_;
        if (method_ != kGet) args_.bodyBytes = std::move(body_);
        if (failure.kind == WebFailure::kNone) response.body = std::move(received_.body);
        response.rawHeaders = SpellSetCookie(JoinHeaderLines(received_.headerLines));
        response.newCookies = CookiesSetBy(response.rawHeaders);
        if (args_.cookies) MergeCookies(*args_.cookies, response.newCookies);
    }
    if (status > 0) response.httpStatus = static_cast<int>(status);
    response.failureKind = failure.kind;
    if (failure.kind != WebFailure::kNone) {
        response.failure = Text(failure.what);
        const Text detail = error_[0]          ? Text(error_)
                            : stopped_         ? Text()
                            : code != CURLE_OK ? Text(curl_easy_strerror(code))
                            : failure.kind == WebFailure::kDropped
                                ? Text("the compressed body stopped short of its end")
                                : Text();
        if (!detail.empty()) response.failure += ": " + detail;
    }
    return response;
}

WebResponse Exchange::Perform(const std::stop_token& stop) {
    CURLcode code = PerformTransfer(Handle(), stop);
    while (FollowRedirect(code)) code = PerformTransfer(Handle(), stop);
    return Finish(code);
}

}  // namespace

namespace {

// The wait before `args` is sent again after `response`, when it is a page read to retry.
std::optional<std::chrono::milliseconds> RetryWait(const WebRequestArgs& args,
                                                   const WebResponse& response, int retriesDone) {
    if (!args.retryPage || EffectiveMethod(args.method) != kGet) return std::nullopt;
    const std::optional<std::chrono::milliseconds> wait = PageRetryWait(response, retriesDone);
    if (wait && args.retryBudget && !args.retryBudget->Take(*wait)) return std::nullopt;
    return wait;
}

// Waits for `wait`; false when the transfers were stopped meanwhile.
bool WaitToRetry(std::chrono::milliseconds wait, const std::stop_token& stop) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!TransfersAborted() && !stop.stop_requested()) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
    }
    return false;
}

}  // namespace

WebResponse WebRequest(WebRequestArgs& args) {
    for (int retries = 0;; ++retries) {
        Exchange exchange(args);
        if (exchange.Handle() == nullptr) return exchange.Refused();
        WebResponse response = exchange.Perform(args.stop);
        const std::optional<std::chrono::milliseconds> wait = RetryWait(args, response, retries);
        if (!wait || !WaitToRetry(*wait, args.stop)) return response;
    }
}

void WebRequests(std::vector<WebRequestArgs>& requests, int maxInFlight,
                 const std::stop_token& stop,
                 const std::function<void(std::size_t, WebResponse)>& onResponse) {
    std::vector<std::unique_ptr<Exchange>> exchanges(requests.size());
    std::vector<int> retries(requests.size(), 0);
    // Responses that came before an earlier one, kept until their turn.
    std::vector<std::optional<WebResponse>> waiting(requests.size());
    std::size_t next = 0;
    auto handOver = [&](std::size_t index, WebResponse response) {
        exchanges[index].reset();
        waiting[index] = std::move(response);
        for (; next < waiting.size() && waiting[next]; ++next) {
            onResponse(next, std::move(*waiting[next]));
            waiting[next].reset();
        }
    };
    // Responses wait for an earlier one only within a window past it, so what waits is bounded
    // (the window times the body cap) however late one page comes.
    const std::size_t lookAhead =
        kLookAheadPerTransfer * static_cast<std::size_t>(std::max(maxInFlight, 1));
    PerformTransfers(
        requests.size(), maxInFlight, lookAhead, stop,
        [&](std::size_t index) -> CURL* {
            // An exchange under way goes on with the hop of the redirect it follows.
            if (exchanges[index]) return exchanges[index]->Handle();
            requests[index].stop = stop;
            exchanges[index] = std::make_unique<Exchange>(requests[index]);
            CURL* handle = exchanges[index]->Handle();
            if (handle == nullptr) handOver(index, exchanges[index]->Refused());
            return handle;
        },
        [&](std::size_t index, CURLcode code) -> TransferAgain {
            if (exchanges[index]->FollowRedirect(code)) return std::chrono::steady_clock::now();
            WebResponse response = exchanges[index]->Finish(code);
            if (const auto wait = RetryWait(requests[index], response, retries[index])) {
                ++retries[index];
                exchanges[index].reset();
                return std::chrono::steady_clock::now() + *wait;
            }
            handOver(index, std::move(response));
            return std::nullopt;
        });
}

WebResponse WebRequest(std::string_view url, int method, std::string_view formText,
                       std::stop_token stop) {
    WebRequestArgs args;
    args.url = Text(url);
    args.method = method;
    args.formText = Text(formText);
    args.stop = std::move(stop);
    return WebRequest(args);
}

WebResponse ReadPage(std::string_view url, std::stop_token stop,
                     std::shared_ptr<RetryBudget> retries) {
    WebRequestArgs args;
    args.url = Text(url);
    args.retryPage = true;
    args.retryBudget = std::move(retries);
    args.stop = std::move(stop);
    return WebRequest(args);
}

}  // namespace roomdesk
