/*
 * Serves the site over HTTP, and optionally HTTPS, through one handler for every GET and POST:
 * each request is recorded, matched against the queued faults, then answered by the fault or by
 * SiteState. The reply may then be reshaped (redirect, extra headers, charset, compression), cut
 * in half, dropped partway or streamed at a capped rate. When enabled, endpoints under /__test/
 * let a client in another process read the captcha and the request log, manage faults, end
 * sessions and choose the logged-out answer. Impl keeps the log, faults, ports and the stop flag
 * under one mutex, while SiteState locks its own data. Start must succeed before Port and BaseUrl
 * name a real port, and Stop wakes sleeping handlers before it stops the server.
 */
#include "site/stand_in_site.h"

#include <httplib.h>
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "site/recording_server.h"
#include "site/site_calendar.h"
#include "site/site_pages.h"
#include "site/site_state.h"

namespace roomdesk::site {

namespace {

using nlohmann::json;

// A path with this prefix reaches HandleTestEndpoint only while test endpoints are on; otherwise
// it is recorded and served like any other request.
constexpr const char* kTestPrefix = "/__test/";
constexpr std::size_t kProviderChunk = std::size_t{64} * 1024;
constexpr std::size_t kSlowLinkChunk = 1460;  // one TCP segment of an Ethernet link
constexpr int kHandlerThreads = 16;  // slow replies and idle keep-alive connections each hold one

// Compares header names without regard to case; strings of different lengths fail at once, and
// each char goes through unsigned char because tolower is undefined for negative values.
bool SameLetters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The header lines of a raw request head, in order, names and values as sent (values trimmed).
std::vector<std::pair<std::string, std::string>> HeaderLines(const std::string& head) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Starts at the first CRLF, which skips the request line. Example: "GET / HTTP/1.1\r\nHost:
    // a\r\n\r\n" gives one pair, ("Host", "a").
    std::size_t start = head.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const auto end = head.find("\r\n", start);
        // An empty line (end == start) is the blank line that ends the head; a head without it
        // stops at the last CRLF.
        if (end == std::string::npos || end == start) break;
        const std::string line = head.substr(start, end - start);
        const auto colon = line.find(':');
        // Lines without a colon are dropped. Only spaces and tabs before the value are removed;
        // anything after it is kept.
        if (colon != std::string::npos) {
            const auto valueStart = line.find_first_not_of(" \t", colon + 1);
            lines.emplace_back(line.substr(0, colon), valueStart == std::string::npos
                                                          ? std::string()
                                                          : line.substr(valueStart));
        }
        start = end;
    }
    return lines;
}

json RequestJson(const RecordedRequest& r) {
    json headers = json::array();
    // Each header is a two-element array, so order, repeated names and letter case survive into
    // the JSON.
    for (const auto& [name, value] : r.headers) headers.push_back({name, value});
    return {{"method", r.method},
            {"target", r.target},
            {"rawHead", r.rawHead},
            {"headers", headers},
            {"body", r.body}};
}

// Absent keys take these defaults; a present key of the wrong type makes nlohmann's value() throw.
// times defaults to -1, which TakeFault never counts down, so the fault applies to every matching
// request.
Fault FaultFromJson(const json& j) {
    Fault f;
    f.pathPrefix = j.value("pathPrefix", "");
    f.delayMs = j.value("delayMs", 0);
    f.dropMidBody = j.value("dropMidBody", false);
    f.status = j.value("status", 0);
    f.truncateBody = j.value("truncateBody", false);
    f.oversizeBytes = j.value("oversizeBytes", std::size_t{0});
    f.times = j.value("times", -1);
    if (j.contains("body")) f.body = j.at("body").get<std::string>();
    f.redirectTo = j.value("redirectTo", "");
    if (j.contains("headers")) {
        f.headers = j.at("headers").get<std::vector<std::pair<std::string, std::string>>>();
    }
    f.charset = j.value("charset", "");
    f.encoding = j.value("encoding", "");
    f.bytesPerSecond = j.value("bytesPerSecond", std::size_t{0});
    f.giftRows = j.value("giftRows", std::size_t{0});
    f.giftViewers = j.value("giftViewers", std::size_t{0});
    f.giftPages = j.value("giftPages", 1);
    return f;
}

// `body` compressed as a server sends it under Content-Encoding `encoding`: "gzip" with the gzip
// wrapper, "deflate" with the zlib wrapper that the name stands for in HTTP.
std::string Compressed(const std::string& body, const std::string& encoding) {
    z_stream stream{};
    // 15 + 16 asks zlib for the gzip wrapper; plain 15 gives the zlib wrapper.
    const int windowBits = encoding == "gzip" ? 15 + 16 : 15;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        // If zlib cannot start, the body comes back unchanged.
        return body;
    }
    // deflateBound sizes the buffer for the worst case, so the single Z_FINISH call below can
    // write everything in one pass.
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// `utf8` in `charset`; characters the charset lacks are left out.
std::string Recoded(const std::string& utf8, const std::string& charset) {
    // The //IGNORE suffix makes iconv skip characters the target charset cannot encode instead of
    // stopping at them.
    const iconv_t cd = iconv_open((charset + "//IGNORE").c_str(), "UTF-8");
    // iconv_open's failure value is (iconv_t)-1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    // Up to two output bytes per input byte plus 16 spare; a 10-byte input gets a 36-byte buffer.
    // Conversion ends where the buffer fills.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &next, &outLeft);
    iconv_close(cd);
    // Keeps only the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

// What servers in front of the site make of a reply (see Fault).
void Reshape(const Fault& fault, Reply& reply) {
    // The order matters: a redirect empties the body before recoding and compression, and
    // compression comes last, so it works on the recoded bytes and Content-Encoding follows any
    // headers the fault adds.
    if (!fault.redirectTo.empty()) {
        reply.status = 302;
        reply.headers.emplace_back("Location", fault.redirectTo);
        reply.body.clear();
    }
    for (const auto& header : fault.headers) reply.headers.push_back(header);
    if (!fault.charset.empty()) {
        reply.body = Recoded(reply.body, fault.charset);
        reply.contentType = "text/html; charset=" + fault.charset;
    }
    if (!fault.encoding.empty()) {
        reply.body = Compressed(reply.body, fault.encoding);
        reply.headers.emplace_back("Content-Encoding", fault.encoding);
    }
}

// The bytes of an oversized reply: a comment line repeated.
char FillerByte(std::size_t offset) {
    static const std::string kLine = "<!-- filler filler filler filler filler filler -->\r\n";
    // Indexing by offset modulo the line length lets any chunk continue the pattern; the line is
    // 52 bytes, so offset 53 gives its second byte, '!'.
    return kLine[offset % kLine.size()];
}

}  // namespace

// Returns the first header whose name matches in any letter case; a missing header and an empty
// value both give "".
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (SameLetters(key, name)) return value;
    }
    return {};
}

std::string LocalDate() { return LocalDateText(); }

struct StandInSite::Impl {
    explicit Impl(SiteData data) : state(std::move(data)) {}

    void Handle(const httplib::Request& req, httplib::Response& res);
    void HandleTestEndpoint(const httplib::Request& req, httplib::Response& res,
                            const NameValues& cookies);
    std::optional<Fault> TakeFault(const std::string& target);
    void Sleep(int ms);

    SiteState state;

    mutable std::mutex mutex;  // guards everything below
    // Every request except an enabled test-endpoint call, in arrival order.
    std::vector<RecordedRequest> requests;
    // Tried in the order added; the first match wins.
    std::vector<Fault> faults;
    bool testEndpoints = false;
    // Set by Stop to wake Sleep, cleared by Start.
    bool stopping = false;
    std::condition_variable stopSignal;
    std::unique_ptr<RecordingServer> server;
    std::thread listener;
    // -1 while the plain server is not running.
    int port = -1;
    std::unique_ptr<httplib::SSLServer> tlsServer;
    std::thread tlsListener;
    int tlsPort = -1;
    // Body bytes each reply was meant to deliver: the full size, or half for a dropped one.
    std::size_t bodyBytesSent = 0;
};

// An empty pathPrefix matches every target. A fault with times 2 serves two requests, then reaches
// 0 and is skipped; a negative times never counts down. A copy is returned, so the count changes
// only in the list.
std::optional<Fault> StandInSite::Impl::TakeFault(const std::string& target) {
    std::lock_guard lock(mutex);
    for (auto& fault : faults) {
        if (fault.times == 0 || target.rfind(fault.pathPrefix, 0) != 0) continue;
        if (fault.times > 0) --fault.times;
        return fault;
    }
    return std::nullopt;
}

// Sleeps, but wakes at once when the site stops.
void StandInSite::Impl::Sleep(int ms) {
    std::unique_lock lock(mutex);
    // The predicate ends the wait early once stopping is set, so Stop does not wait out a long
    // delay.
    stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
}

void StandInSite::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{
        req.method, req.target, RecordingServer::CurrentRawHead(), {}, req.body};
    // Headers come from the raw head so their order and spelling are exactly what the client sent.
    recorded.headers = HeaderLines(recorded.rawHead);
    // The TLS front reads its requests through httplib's own stream: no raw head, only the
    // parsed headers, in httplib's order and letter case.
    if (recorded.rawHead.empty()) {
        for (const auto& [name, value] : req.headers) recorded.headers.emplace_back(name, value);
    }
    NameValues cookies;
    // Every Cookie header, in any letter case, adds its pairs to one list in order.
    for (const auto& [name, value] : recorded.headers) {
        if (SameLetters(name, "Cookie")) {
            for (auto& pair : ParseCookieHeader(value)) cookies.push_back(std::move(pair));
        }
    }

    // Enabled test-endpoint calls return before logging and before faults apply.
    if (req.path.rfind(kTestPrefix, 0) == 0) {
        bool enabled;
        {
            std::lock_guard lock(mutex);
            enabled = testEndpoints;
        }
        if (enabled) return HandleTestEndpoint(req, res, cookies);
    }
    {
        std::lock_guard lock(mutex);
        requests.push_back(recorded);
    }

    // Matched against the full target, query included.
    const auto fault = TakeFault(req.target);
    // The delay comes before any answer, whatever else the fault does.
    if (fault && fault->delayMs > 0) Sleep(fault->delayMs);

    Reply reply;
    std::size_t fillerSize = 0;
    // Only one body source applies, in this order: status page, filler, fixed body, gift rows,
    // then the site itself.
    if (fault && fault->status > 0) {
        reply.status = fault->status;
        reply.body = ErrorPage(fault->status);
    } else if (fault && fault->oversizeBytes > 0) {
        fillerSize = fault->oversizeBytes;
    } else if (fault && fault->body) {
        reply.body = *fault->body;
    } else if (fault && fault->giftRows > 0) {
        // A missing, non-numeric or non-positive page becomes 1; page 3 with 20 rows a page starts
        // at row 40.
        const int page =
            req.has_param("page") ? std::max(1, std::atoi(req.get_param_value("page").c_str())) : 1;
        reply.body =
            GiftRowsPage(fault->giftRows, static_cast<std::size_t>(page - 1) * fault->giftRows,
                         fault->giftViewers, fault->giftPages);
    } else {
        reply = state.Serve(Incoming{req.target, req.body, cookies});
    }

    // Filler replies are never reshaped; for any other reply with a fault, Reshape leaves the
    // reply as it was when the fault sets none of its fields.
    if (fault && fillerSize == 0) Reshape(*fault, reply);
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.headers.emplace(name, value);

    const bool drop = fault && fault->dropMidBody;
    // Truncation halves the body before set_content, so the header states the shorter length and
    // the client gets a complete short reply; 1001 bytes become 500.
    if (fault && fault->truncateBody && fillerSize == 0) reply.body.resize(reply.body.size() / 2);
    {
        std::lock_guard lock(mutex);
        const std::size_t size = fillerSize > 0 ? fillerSize : reply.body.size();
        bodyBytesSent += drop ? size / 2 : size;
    }
    const std::size_t rate = fault ? fault->bytesPerSecond : 0;
    // A reply that needs no cutting, filler or pacing is sent whole.
    if (!drop && fillerSize == 0 && rate == 0) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    // Streamed: the filler, a body that stops halfway and drops the connection, or one sent no
    // faster than the link's rate.
    const std::size_t size = fillerSize > 0 ? fillerSize : reply.body.size();
    // The declared length is the full size, at least 1; when the reply is dropped only half is
    // written, so the client sees the connection close before the body ends.
    const std::size_t declared = std::max<std::size_t>(size, 1);
    const std::size_t sent = drop ? size / 2 : size;
    // Shared so every copy of the provider lambda reads the same body without copying it.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    res.set_content_provider(
        declared, reply.contentType,
        [body, sent, fillerSize, rate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset >= sent) return false;  // cut: httplib closes the connection
            // Paced replies go one segment at a time, others in 64 KiB chunks, never past the cut
            // point.
            const std::size_t n =
                std::min(rate > 0 ? kSlowLinkChunk : kProviderChunk, sent - offset);
            if (rate > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(n * 1000000 / rate));
            if (fillerSize == 0) return sink.write(body->data() + offset, n);
            // Filler is generated chunk by chunk from its offset rather than held in memory.
            std::string chunk(n, '\0');
            for (std::size_t i = 0; i < n; ++i) chunk[i] = FillerByte(offset + i);
            return sink.write(chunk.data(), n);
        });
}

void StandInSite::Impl::HandleTestEndpoint(const httplib::Request& req, httplib::Response& res,
                                           const NameValues& cookies) {
    const std::string& path = req.path;
    // The POST-only endpoints answer a GET with 404; a handled call that sets nothing answers 200
    // with an empty body.
    if (path == "/__test/captcha") {
        // A script that cannot see the client's cookies asks without any: the digits of the last
        // picture served, whoever asked for it.
        const std::string digits = cookies.empty() ? state.LastCaptcha() : state.CaptchaOf(cookies);
        res.set_content(digits, "text/plain; charset=utf-8");
    } else if (path == "/__test/requests") {
        json log = json::array();
        {
            std::lock_guard lock(mutex);
            for (const auto& r : requests) log.push_back(RequestJson(r));
        }
        res.set_content(log.dump(1, ' ', false, json::error_handler_t::replace),
                        "application/json");
    } else if (path == "/__test/requests/clear" && req.method == "POST") {
        std::lock_guard lock(mutex);
        requests.clear();
    } else if (path == "/__test/faults" && req.method == "POST") {
        // Parses without throwing: bad JSON yields a discarded value, which is not an object and
        // so gets 400.
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            res.status = 400;
            res.set_content("a fault is a JSON object", "text/plain");
            return;
        }
        std::lock_guard lock(mutex);
        faults.push_back(FaultFromJson(body));
    } else if (path == "/__test/faults/clear" && req.method == "POST") {
        std::lock_guard lock(mutex);
        faults.clear();
    } else if (path == "/__test/sessions/end" && req.method == "POST") {
        state.EndAllSessions();
    } else if (path == "/__test/logged-out" && req.method == "POST") {
        LoggedOutForm form{};
        // The body must be exactly one of the names, such as "redirect".
        if (!LoggedOutFormNamed(req.body, form)) {
            res.status = 400;
            res.set_content("page, redirect, 401 or 403", "text/plain");
            return;
        }
        state.SetLoggedOutForm(form);
    } else {
        res.status = 404;
    }
}

StandInSite::StandInSite(SiteData data) : impl_(std::make_unique<Impl>(std::move(data))) {}

// Stops both servers and joins their threads before Impl goes away.
StandInSite::~StandInSite() { Stop(); }

int StandInSite::Start(const std::string& host, int port) {
    // Start again replaces any running server.
    Stop();
    auto server = std::make_unique<RecordingServer>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kHandlerThreads); };
    // Idle keep-alive connections are closed after 5 seconds, so they do not hold handler threads
    // for long.
    server->set_keep_alive_timeout(5);
    Impl* impl = impl_.get();
    const auto handler = [impl](const httplib::Request& req, httplib::Response& res) {
        impl->Handle(req, res);
    };
    server->Get(".*", handler);
    server->Post(".*", handler);
    int bound = -1;
    // Port 0 lets the system pick a free port.
    if (port == 0) {
        bound = server->bind_to_any_port(host);
    } else if (server->bind_to_port(host, port)) {
        bound = port;
    }
    // On a failed bind the new server is destroyed and the old state stays stopped.
    if (bound <= 0) return -1;
    {
        std::lock_guard lock(impl_->mutex);
        // Clearing stopping lets Sleep delay again after a restart.
        impl_->stopping = false;
        impl_->port = bound;
    }
    RecordingServer* raw = server.get();
    impl_->server = std::move(server);
    // The handler lambdas hold the raw Impl pointer, which stays valid because the destructor
    // stops the server first.
    impl_->listener = std::thread([raw] { raw->listen_after_bind(); });
    // A stop before the loop runs would be lost, so Start returns once it runs.
    while (!raw->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

// Always binds a free port; returns -1 when the certificate or key cannot be loaded or no port
// binds.
int StandInSite::StartTls(const std::string& certFile, const std::string& keyFile,
                          const std::string& host) {
    StopTls();
    auto server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!server->is_valid()) return -1;
    server->new_task_queue = [] { return new httplib::ThreadPool(kHandlerThreads); };
    // One request a connection: httplib's own server would hold its stop until an idle
    // keep-alive connection timed out.
    server->set_keep_alive_max_count(1);
    Impl* impl = impl_.get();
    const auto handler = [impl](const httplib::Request& req, httplib::Response& res) {
        impl->Handle(req, res);
    };
    server->Get(".*", handler);
    server->Post(".*", handler);
    const int bound = server->bind_to_any_port(host);
    if (bound <= 0) return -1;
    httplib::SSLServer* raw = server.get();
    impl_->tlsServer = std::move(server);
    impl_->tlsListener = std::thread([raw] { raw->listen_after_bind(); });
    while (!raw->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The port is published only once the listen loop runs.
    std::lock_guard lock(impl_->mutex);
    impl_->tlsPort = bound;
    return bound;
}

void StandInSite::StopTls() {
    // Does nothing when no TLS server is running.
    if (!impl_->tlsServer) return;
    impl_->tlsServer->stop();
    if (impl_->tlsListener.joinable()) impl_->tlsListener.join();
    impl_->tlsServer.reset();
    std::lock_guard lock(impl_->mutex);
    impl_->tlsPort = -1;
}

std::string StandInSite::TlsBaseUrl() const {
    std::lock_guard lock(impl_->mutex);
    // Gives ":-1" in the address while the TLS server is not running.
    return "https://127.0.0.1:" + std::to_string(impl_->tlsPort);
}

void StandInSite::Stop() {
    StopTls();
    // The TLS side is stopped even when the plain server never started.
    if (!impl_->server) return;
    {
        std::lock_guard lock(impl_->mutex);
        // Set and signalled before server->stop, so handlers asleep in Sleep finish and the join
        // below need not wait for their delays.
        impl_->stopping = true;
    }
    impl_->stopSignal.notify_all();
    impl_->server->stop();
    if (impl_->listener.joinable()) impl_->listener.join();
    impl_->server.reset();
    std::lock_guard lock(impl_->mutex);
    impl_->port = -1;
}

int StandInSite::Port() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->port;
}

std::string StandInSite::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

std::vector<RecordedRequest> StandInSite::Requests() const {
    std::lock_guard lock(impl_->mutex);
    // A copy, so the caller can read it while requests keep arriving.
    return impl_->requests;
}

void StandInSite::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

std::size_t StandInSite::BodyBytesSent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->bodyBytesSent;
}

void StandInSite::AddFault(Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back(std::move(fault));
}

void StandInSite::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

void StandInSite::EnableTestEndpoints(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->testEndpoints = on;
}

// The digits of the last captcha served, to whichever visitor asked.
std::string StandInSite::CaptchaDigits() const { return impl_->state.LastCaptcha(); }
void StandInSite::SetToday(std::string yyyyMmDd) { impl_->state.SetToday(std::move(yyyyMmDd)); }
std::string StandInSite::Today() const { return impl_->state.Today(); }
SiteData StandInSite::Data() const { return impl_->state.Data(); }
void StandInSite::SetData(SiteData data) { impl_->state.SetData(std::move(data)); }
void StandInSite::AddGift(Gift gift) { impl_->state.AddGift(std::move(gift)); }
void StandInSite::SetPage(std::string pathAndQuery, std::string body) {
    impl_->state.SetPage(std::move(pathAndQuery), std::move(body));
}
void StandInSite::ClearPages() { impl_->state.ClearPages(); }
void StandInSite::SetLoggedOutForm(LoggedOutForm form) { impl_->state.SetLoggedOutForm(form); }
void StandInSite::SetCaptchaSize(std::uint32_t width, std::uint32_t height) {
    impl_->state.SetCaptchaSize(width, height);
}
void StandInSite::EndAllSessions() { impl_->state.EndAllSessions(); }

// Starts a site, takes its address and stops it, so right after the call nothing listens there
// unless another process takes the port.
std::string ClosedSiteAddress() {
    StandInSite gone{SiteData{}};
    gone.Start();
    std::string address = gone.BaseUrl();
    gone.Stop();
    return address;
}

}  // namespace roomdesk::site
