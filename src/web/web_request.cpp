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

constexpr long kMaxRedirects = 10;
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
    // Redirects that libcurl follows are judged before it follows them (see JudgeRedirect).
    CURL* easy = nullptr;
    bool followRedirects = false;
    HttpMethod method = kGet;
    bool hasBody = false;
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

// Whether a header line of the response arriving is a Location that libcurl would follow
// where it must not go; the verdict is kept in `received`.
bool RefusesRedirect(std::string_view line, Received& received) {
    if (!received.followRedirects || received.headerLines.empty()) return false;
    const int status = ToInteger(TextAfterSpace(received.headerLines.front()));
    constexpr std::string_view kLocation = "location:";
    if (status < 300 || status > 399 || status == 304 || line.size() < kLocation.size() ||
        ToLower(line.substr(0, kLocation.size())) != kLocation) {
        return false;
    }
    char* current = nullptr;
    curl_easy_getinfo(received.easy, CURLINFO_EFFECTIVE_URL, &current);
    const Text from = current != nullptr ? Text(current) : Text();
    const Text to = ResolveLocation(from, TrimText(line.substr(kLocation.size())));
    received.redirect = JudgeRedirect(from, to, received.method, received.hasBody);
    return received.redirect != RedirectVerdict::kFollow;
}

// libcurl hands over one whole header line per call. A status line starts a
// new response (after a redirect or a proxy's CONNECT reply), so what came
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
        if (RefusesRedirect(line, received)) return 0;  // ends the transfer before the next hop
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

// The value of the last header line named `name` (letter case ignored) of the response.
Text ReceivedHeader(const Received& received, std::string_view name) {
    Text value;
    const Text prefix = ToLower(name) + ":";
    for (const Text& line : received.headerLines) {
        if (ToLower(line.substr(0, prefix.size())) == prefix) {
            value = ToLower(TrimText(line.substr(prefix.size())));
        }
    }
    return value;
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
// serve later requests.
void SetRoute(CURL* easy, const Text& url, bool noRedirect, const Text& proxy,
              const WebSettings& settings) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    // libcurl follows a POST answered with 301, 302 or 303 with a GET without
    // the body, as browsers do; 307 and 308 repeat the POST.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, noRedirect ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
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
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
    if (!settings.reuseConnections) {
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

// One exchange from its preparation to its response: the easy handle with
// everything it refers to, so that a transfer may run alone or among others.
class Exchange {
public:
    explicit Exchange(WebRequestArgs& args) : args_(args) { Prepare(); }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The handle to run; null when the request could not be sent (see Refused).
    CURL* Handle() const { return refused_ ? nullptr : easy_.get(); }
    // Why nothing was sent, when Handle() is null.
    const WebResponse& Refused() const { return *refused_; }
    // The response once the transfer has ended with `code`.
    WebResponse Finish(CURLcode code);

private:
    void Prepare();

    WebRequestArgs& args_;
    std::optional<WebResponse> refused_;
    HttpMethod method_ = kGet;
    Text headerText_;
    Text agent_;
    Bytes body_;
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
    const WebSettings settings = CurrentWebSettings();
    method_ = EffectiveMethod(args_.method);
    agent_ = AgentValue(UserAgentFrom(args_.extraHeaders));
    headerText_ = BuildHeaderText(args_.extraHeaders, args_.url, args_.cookies);
    body_ = args_.bodyBytes;
    if (method_ != kGet && body_.empty()) body_ = TextToBytes(args_.formText);
    CURLSH* const store = args_.cookies ? nullptr : CookieStoreShare();

    received_.maxBodyBytes = settings.maxBodyBytes;
    received_.followRedirects = !args_.noRedirect;
    received_.method = method_;
    received_.hasBody = !body_.empty();
    easy_.reset(curl_easy_init());
    if (!easy_ || !BuildHeaderList(headerText_, headers_) || (!args_.cookies && store == nullptr)) {
        refused_ = Failed(WebFailure::kNotSent, "the request could not be prepared");
        return;
    }
    CURL* const easy = easy_.get();
    if (!SetTlsOptions(easy)) {
        refused_ = Failed(WebFailure::kNotSent, "the certificate authorities were not taken");
        return;
    }
    received_.easy = easy;
    SetRoute(easy, args_.url, args_.noRedirect,
             ProxyForUrl(ProxyText(args_.url, args_.proxy), args_.url), settings);
    SetReceiver(easy, received_, error_);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_.get());
    SetMethodAndBody(easy, method_, body_, received_);
    // With a cookie text of the caller's own, the handle stays away from the
    // store and its cookie engine stays off: only the Cookie line of the header
    // text goes out, and the cookies received are left to MergeCookies.
    if (store != nullptr) {
        curl_easy_setopt(easy, CURLOPT_SHARE, store);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the engine, over the store
    }
}

WebResponse Exchange::Finish(CURLcode code) {
    long status = 0;
    long tunnelStatus = 0;  // the proxy's answer to the CONNECT of an https URL
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy_.get(), CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    const FailureText failure = Classify(code, received_, status > 0, tunnelStatus >= 300);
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
        response.failure =
            Text(failure.what) + ": " +
            (error_[0]          ? Text(error_)
             : code == CURLE_OK ? Text("the compressed body stopped short of its end")
                                : Text(curl_easy_strerror(code)));
    }
    return response;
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
        WebResponse response = exchange.Finish(PerformTransfer(exchange.Handle(), args.stop));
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
            requests[index].stop = stop;
            exchanges[index] = std::make_unique<Exchange>(requests[index]);
            CURL* handle = exchanges[index]->Handle();
            if (handle == nullptr) handOver(index, exchanges[index]->Refused());
            return handle;
        },
        [&](std::size_t index, CURLcode code) -> TransferAgain {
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
