// What WebRequest sends and how it reads what comes back, on loopback: the
// stand-in site where its pages and faults serve, a raw server where the exact
// reply bytes matter.
#include "web/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "raw_http_server.h"
#include "site/stand_in_site.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;
using testing::HeaderLines;
using testing::HttpReply;
using testing::RawHttpServer;
using testing::RawReply;

constexpr char kFormType[] = "Content-Type: application/x-www-form-urlencoded";

RawReply Ok(std::string_view body, bool close = true) {
    return {HttpReply("200 OK", "", body), 0ms, close};
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllowTransfers();
        SetWebSettings(WebSettings{});
        ClearCookieStore();
        ASSERT_GT(site_.Start(), 0);
        site_.SetPage("/page", "hello");
    }
    void TearDown() override {
        AllowTransfers();
        SetWebSettings(WebSettings{});
    }

    std::string SiteUrl(std::string_view path) const { return site_.BaseUrl() + std::string(path); }

    site::StandInSite site_{site::SiteData::Demo(site::LocalDate())};
};

TEST_F(WebRequestTest, SendsTheFixedHeaderTextAsTheRequestHeaders) {
    const std::string url = SiteUrl("/page");
    WebRequestArgs args;
    args.url = url;
    const WebResponse response = WebRequest(args);

    ASSERT_TRUE(response.Answered()) << response.failure;
    EXPECT_EQ(response.httpStatus, 200);
    EXPECT_EQ(response.body, "hello");
    const Text headerText =
        "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" + kFormType;
    EXPECT_EQ(args.extraHeaders, headerText);
    const auto requests = site_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // No Expect, no Cookie from the empty store: only Host, the agent and the
    // encodings that can be decoded besides the header text.
    const std::string encodings = requests[0].Header("Accept-Encoding");
    EXPECT_EQ(requests[0].rawHead,
              "GET /page HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(site_.Port()) +
                  "\r\nUser-Agent: " + std::string(kDefaultUserAgent) +
                  "\r\nAccept-Encoding: " + encodings + "\r\n" + headerText + "\r\n\r\n");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(WebRequestTest, TheUserAgentComesFromTheCallersHeaderText) {
    const struct {
        const char* extraHeaders;
        std::vector<std::string> agentLines;  // every user-agent line sent, in order
    } cases[] = {
        {"", {"User-Agent: " + std::string(kDefaultUserAgent)}},
        // A line of the caller's own goes out as given, and only it.
        {"User-Agent: Tester/1.0", {"User-Agent: Tester/1.0"}},
        {"user-agent: X", {"user-agent: X"}},
        // A name inside another header still names the agent.
        {"X-Orig-User-Agent: Z\r\nAccept: text/html", {"User-Agent: Z"}},
    };
    for (const auto& c : cases) {
        site_.ClearRequests();
        WebRequestArgs args;
        args.url = SiteUrl("/page");
        args.extraHeaders = c.extraHeaders;
        EXPECT_TRUE(WebRequest(args).Answered());
        const auto requests = site_.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(HeaderLines(requests[0].rawHead, "user-agent"), c.agentLines)
            << "«" << c.extraHeaders << "»";
        EXPECT_TRUE(args.extraHeaders.starts_with(c.extraHeaders));
    }
}

TEST_F(WebRequestTest, MethodDecidesVerbAndBody) {
    RawHttpServer server([](const std::string&) { return Ok("fine"); });
    const struct {
        int method;
        const char* formText;
        Bytes bodyBytes;
        const char* verb;
        Bytes bodySent;  // also what bodyBytes holds on return
        const char* contentLength;
    } cases[] = {
        {5, "a=1", "", "GET", "", nullptr},
        {kGet, "a=1&b=2", "", "GET", "", nullptr},
        {kPost, "a=1&b=2", "", "POST", "a=1&b=2", "Content-Length: 7"},
        {kPost, "ignored", Bytes("x\0y", 3), "POST", Bytes("x\0y", 3), "Content-Length: 3"},
        {kPost, "", "", "POST", "", "Content-Length: 0"},
        {kHead, "", "", "HEAD", "", nullptr},
        {kHead, "h=1", "", "HEAD", "h=1", "Content-Length: 3"},
        // Large enough for libcurl's own "Expect: 100-continue", which must not go out.
        {kPost, "", Bytes(1 << 21, 'z'), "POST", Bytes(1 << 21, 'z'), "Content-Length: 2097152"},
    };
    for (const auto& c : cases) {
        WebRequestArgs args;
        args.url = server.Url("/form");
        args.method = c.method;
        args.formText = c.formText;
        args.bodyBytes = c.bodyBytes;
        const WebResponse response = WebRequest(args);
        SCOPED_TRACE(std::string(c.verb) + " method " + std::to_string(c.method));
        ASSERT_TRUE(response.Answered()) << response.failure;
        // A HEAD reply announces a body that never comes.
        EXPECT_EQ(response.body, c.method == kHead ? "" : "fine");
        const std::string request = server.Requests().back();
        EXPECT_TRUE(request.starts_with(std::string(c.verb) + " /form HTTP/1.1\r\n")) << request;
        EXPECT_EQ(RawHttpServer::Body(request), c.bodySent);
        const auto lengths = HeaderLines(request, "content-length");
        EXPECT_EQ(lengths, c.contentLength ? std::vector<std::string>{c.contentLength}
                                           : std::vector<std::string>{});
        EXPECT_EQ(HeaderLines(request, "expect"), std::vector<std::string>{});
        EXPECT_EQ(args.bodyBytes, c.bodySent);
    }
}

TEST_F(WebRequestTest, ReadsAllResponseHeaders) {
    std::string manyHeaders;
    for (int i = 0; i < 400; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": 0123456789\r\n";
    RawHttpServer server([&](const std::string&) {
        return RawReply{HttpReply("200 OK", manyHeaders + "Set-Cookie: late=1; path=/\r\n", "b")};
    });
    const WebResponse response = WebRequest(server.Url("/"));
    EXPECT_GT(response.rawHeaders.size(), 10000u);
    EXPECT_EQ(response.rawHeaders, "HTTP/1.1 200 OK\r\n" + manyHeaders +
                                       "Set-Cookie: late=1; path=/\r\nContent-Length: 1\r\n\r\n");
    EXPECT_EQ(response.newCookies, "late=1");
}

TEST_F(WebRequestTest, RedirectsAreFollowedUnlessTheCallerSaysNo) {
    RawHttpServer server([](const std::string& request) {
        const std::string target = RawHttpServer::Target(request);
        if (target.starts_with("/from/")) {
            const std::string status = target.substr(6);
            return RawReply{HttpReply(status + " Moved",
                                      "Location: /to\r\nSet-Cookie: hop=1; Path=/\r\n", "moved")};
        }
        return Ok("arrived");
    });
    const struct {
        int status;
        int method;
        bool noRedirect;
        const char* secondRequest;  // its first line and body; nullptr when none follows
    } cases[] = {
        {302, kGet, false, "GET /to HTTP/1.1"},
        {301, kPost, false, "GET /to HTTP/1.1"},
        {302, kPost, false, "GET /to HTTP/1.1"},
        {303, kPost, false, "GET /to HTTP/1.1"},
        {307, kPost, false, "POST /to HTTP/1.1|p=1"},
        {302, kGet, true, nullptr},
        {302, kPost, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.method == kPost ? " POST" : " GET") +
                     (c.noRedirect ? " not followed" : " followed"));
        ClearCookieStore();
        const std::size_t before = server.Requests().size();
        WebRequestArgs args;
        args.url = server.Url("/from/" + std::to_string(c.status));
        args.method = c.method;
        args.formText = "p=1";
        args.noRedirect = c.noRedirect;
        const WebResponse response = WebRequest(args);
        ASSERT_TRUE(response.Answered()) << response.failure;
        const auto requests = server.Requests();
        if (c.secondRequest == nullptr) {
            EXPECT_EQ(requests.size(), before + 1);
            EXPECT_EQ(response.httpStatus, c.status);
            EXPECT_EQ(response.body, "moved");
            EXPECT_NE(response.rawHeaders.find("Location: /to\r\n"), std::string::npos);
            EXPECT_EQ(response.newCookies, "hop=1");
            continue;
        }
        ASSERT_EQ(requests.size(), before + 2);
        const std::string& second = requests.back();
        const std::string firstLine = second.substr(0, second.find("\r\n"));
        const std::string body = RawHttpServer::Body(second);
        std::string seen = firstLine;
        if (!body.empty()) seen.append("|").append(body);
        EXPECT_EQ(seen, c.secondRequest);
        // The store took the cookie of the redirect for the next hop; the
        // headers handed back are the last response's.
        EXPECT_EQ(HeaderLines(second, "cookie"), std::vector<std::string>{"Cookie: hop=1"});
        EXPECT_EQ(response.httpStatus, 200);
        EXPECT_EQ(response.body, "arrived");
        EXPECT_TRUE(response.rawHeaders.starts_with("HTTP/1.1 200 OK\r\n"));
        EXPECT_EQ(response.newCookies, "");
    }
}

TEST_F(WebRequestTest, CompressedRepliesAreAskedForAndDecoded) {
    const std::string page = "<td>gift</td><td>100</td>\n" + std::string(3000, 'x') + "共 3 页";
    site_.SetPage("/page", page);
    const struct {
        const char* encoding;
        bool cut;
        WebFailure kind;
    } cases[] = {
        {"gzip", false, WebFailure::kNone},
        {"deflate", false, WebFailure::kNone},
        {"gzip", true, WebFailure::kDropped},
        {"deflate", true, WebFailure::kDropped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + (c.cut ? " cut" : ""));
        site_.ClearFaults();
        site_.ClearRequests();
        site_.AddFault({.pathPrefix = "/page", .dropMidBody = c.cut, .encoding = c.encoding});

        for (int method : {kGet, kPost}) {
            const WebResponse response = WebRequest(SiteUrl("/page"), method, "a=1");
            EXPECT_EQ(response.failureKind, c.kind) << response.failure;
            EXPECT_EQ(response.body, c.cut ? "" : page);
        }
        const auto requests = site_.Requests();
        ASSERT_EQ(requests.size(), 2u);
        const std::string asked = requests[0].Header("Accept-Encoding");
        EXPECT_NE(asked.find("gzip"), std::string::npos) << asked;
        EXPECT_NE(asked.find("deflate"), std::string::npos) << asked;
    }
}

// A gzip stream of `text`, as a server would send it.
std::string Gzipped(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST_F(WebRequestTest, AGzipBodyThatEndsWithTheConnectionMustBeWhole) {
    // Without a length, the body ends where the connection closes: only the stream tells
    // whether all of it came.
    const std::string page = "<td>gift</td><td>100</td>\n" + std::string(3000, 'x') + "共 3 页";
    const std::string stream = Gzipped(page);
    const struct {
        const char* name;
        std::string sent;
        bool withLength;
        WebFailure kind;
        std::string body;
    } cases[] = {
        {"whole", stream, false, WebFailure::kNone, page},
        {"whole, with its length", stream, true, WebFailure::kNone, page},
        {"empty, with its length", "", true, WebFailure::kNone, ""},
        {"cut in half", stream.substr(0, stream.size() / 2), false, WebFailure::kDropped, ""},
        {"cut before its trailer", stream.substr(0, stream.size() - 8), false, WebFailure::kDropped,
         ""},
        {"three bytes", stream.substr(0, 3), false, WebFailure::kDropped, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server([&c](const std::string&) {
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n";
            if (c.withLength) reply += "Content-Length: " + std::to_string(c.sent.size()) + "\r\n";
            return RawReply{reply + "Connection: close\r\n\r\n" + c.sent};
        });
        const WebResponse response = ReadPage(server.Url("/page"));
        EXPECT_EQ(response.failureKind, c.kind) << response.failure;
        EXPECT_EQ(response.body, c.body);
    }
}

TEST_F(WebRequestTest, AFormIsNeverRedirectedToAnotherSite) {
    // The other site: whatever reaches it is recorded.
    RawHttpServer elsewhere([](const std::string&) { return Ok("elsewhere"); });
    const std::string away = "http://localhost:" + std::to_string(elsewhere.Port()) + "/take";
    const struct {
        const char* what;
        int status;
        int method;
        std::string location;
        WebFailure kind;
        bool reachesElsewhere;
    } cases[] = {
        {"a 307 on a POST to another host", 307, kPost, away, WebFailure::kRedirectedAway, false},
        {"a 302 on a POST to another host", 302, kPost, away, WebFailure::kRedirectedAway, false},
        {"a 307 on a POST to another port", 307, kPost,
         "http://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/take",
         WebFailure::kRedirectedAway, false},
        {"a 307 on a POST within the site", 307, kPost, "/page", WebFailure::kNone, false},
        {"a 302 on a GET to another host", 302, kGet, away, WebFailure::kNone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        site_.AddFault({.pathPrefix = "/member/login/ajax",
                        .status = c.status,
                        .times = 1,
                        .headers = {{"Location", c.location}}});
        const std::size_t before = elsewhere.Requests().size();

        const WebResponse response =
            WebRequest(SiteUrl("/member/login/ajax"), c.method, "password=secret");

        EXPECT_EQ(response.failureKind, c.kind) << response.failure;
        EXPECT_EQ(elsewhere.Requests().size(), before + (c.reachesElsewhere ? 1 : 0));
        for (const std::string& request : elsewhere.Requests()) {
            EXPECT_EQ(request.find("secret"), std::string::npos);
        }
        if (c.kind != WebFailure::kNone) {
            EXPECT_EQ(response.httpStatus, c.status);
            EXPECT_EQ(response.body, "");
            EXPECT_FALSE(response.Answered());
        }
    }
}

TEST_F(WebRequestTest, AProxyCarriesTheRequest) {
    RawHttpServer proxy([](const std::string& request) {
        if (request.starts_with("CONNECT ")) return RawReply{HttpReply("403 Forbidden", "", "")};
        return Ok("via proxy");
    });
    const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());

    WebRequestArgs plain;
    plain.url = "http://site.invalid/room/my/";
    plain.proxy = address;
    EXPECT_EQ(WebRequest(plain).body, "via proxy");
    EXPECT_TRUE(
        proxy.Requests().back().starts_with("GET http://site.invalid/room/my/ HTTP/1.1\r\n"));

    // An https URL goes through the proxy as a tunnel, which this proxy refuses.
    WebRequestArgs secure;
    secure.url = "https://site.invalid/room/my/";
    secure.proxy = address;
    const WebResponse refused = WebRequest(secure);
    EXPECT_TRUE(proxy.Requests().back().starts_with("CONNECT site.invalid:443 HTTP/1.1\r\n"));
    EXPECT_EQ(refused.failureKind, WebFailure::kNoConnection) << refused.failure;
    EXPECT_EQ(refused.body, "");
}

// Sends `request` to the loopback port and gives every byte of the reply, until the server
// closes the connection.
std::string Exchange(int port, const std::string& request) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(socket, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    }
    close(socket);
    return reply;
}

// A forwarding proxy that alone knows the host `name`: it takes the site at `sitePort` for it.
// What it forwarded is in Requests().
class NamingProxy {
public:
    NamingProxy(std::string name, int sitePort)
        : prefix_("http://" + std::move(name)),
          server_([this, sitePort](const std::string& request) {
              // "GET http://name/path HTTP/1.1" goes to the site as "GET /path HTTP/1.1", on a
              // connection of its own that the site closes after the reply.
              std::string forwarded = request;
              const std::size_t at = forwarded.find(' ') + 1;
              if (forwarded.compare(at, prefix_.size(), prefix_) != 0) {
                  return RawReply{HttpReply("502 Bad Gateway", "", "unknown host")};
              }
              forwarded.erase(at, prefix_.size());
              const std::size_t head = forwarded.find("\r\n") + 2;
              forwarded.insert(head, "Connection: close\r\n");
              return RawReply{Exchange(sitePort, forwarded)};
          }) {}

    std::string Address() const { return "127.0.0.1:" + std::to_string(server_.Port()); }
    std::size_t Seen() const { return server_.Requests().size(); }

private:
    std::string prefix_;
    RawHttpServer server_;
};

// Sets an environment variable for the life of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

TEST_F(WebRequestTest, TheSystemProxyOrTheConfiguredOneCarriesRequests) {
    const std::string hidden = "roomdesk-site.test";  // resolved by the proxy alone
    NamingProxy proxy(hidden, site_.Port());
    NamingProxy other(hidden, site_.Port());
    const struct {
        const char* what;
        std::string noProxy;                 // the environment's no_proxy, when not empty
        std::optional<std::string> setting;  // the settings' proxy
        std::string host;
        const char* body;  // null: the request fails
        std::size_t proxySeen, otherSeen;
    } cases[] = {
        {"the environment's proxy", "", std::nullopt, hidden, "hello", 1, 0},
        {"a host it must not carry", "example.test," + hidden, std::nullopt, hidden, nullptr, 0, 0},
        {"a direct host beside the proxy", "127.0.0.1", std::nullopt,
         "127.0.0.1:" + std::to_string(site_.Port()), "hello", 0, 0},
        {"the setting over the environment", "", "http://" + other.Address(), hidden, "hello", 0,
         1},
        {"the setting saying direct", "", "direct", hidden, nullptr, 0, 0},
    };
    const ScopedEnv proxyVariable("http_proxy", "http://" + proxy.Address());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScopedEnv> noProxy;
        if (!c.noProxy.empty()) noProxy.emplace("no_proxy", c.noProxy);
        WebSettings settings;
        settings.proxy = c.setting;
        SetWebSettings(settings);
        const std::size_t proxyBefore = proxy.Seen(), otherBefore = other.Seen();

        const WebResponse response = WebRequest("http://" + c.host + "/page");

        if (c.body) {
            EXPECT_EQ(response.body, c.body) << response.failure;
        } else {
            EXPECT_EQ(response.failureKind, WebFailure::kNoConnection) << response.failure;
        }
        EXPECT_EQ(proxy.Seen() - proxyBefore, c.proxySeen);
        EXPECT_EQ(other.Seen() - otherBefore, c.otherSeen);
    }
}

TEST_F(WebRequestTest, ABusySiteIsAskedAgainForAPageButNeverForAForm) {
    const std::vector<std::pair<std::string, std::string>> now = {{"Retry-After", "0"}};
    const struct {
        const char* what;
        site::Fault fault;
        int method;
        bool retryPage;
        std::size_t sent;
        int status;  // of the response handed back
    } cases[] = {
        {"a 429, then the page", {.status = 429, .times = 1, .headers = now}, kGet, true, 2, 200},
        {"a 503 on every try", {.status = 503, .headers = now}, kGet, true, 4, 503},
        {"a 503 three times, then the page",
         {.status = 503, .times = 3, .headers = now},
         kGet,
         true,
         4,
         200},
        {"a 503 on a form", {.status = 503, .times = 1, .headers = now}, kPost, true, 1, 503},
        {"a 503 on a request that is no page read",
         {.status = 503, .times = 1, .headers = now},
         kGet,
         false,
         1,
         503},
        {"a 500", {.status = 500, .times = 1}, kGet, true, 1, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        site_.ClearRequests();
        site::Fault fault = c.fault;
        fault.pathPrefix = "/page";
        site_.AddFault(fault);
        WebRequestArgs args;
        args.url = SiteUrl("/page");
        args.method = c.method;
        args.formText = "a=1";
        args.retryPage = c.retryPage;

        const WebResponse response = WebRequest(args);

        EXPECT_EQ(site_.Requests().size(), c.sent);
        EXPECT_EQ(response.httpStatus, c.status);
        EXPECT_EQ(response.body == "hello", c.status == 200);
    }
}

TEST_F(WebRequestTest, APageReadWaitsAsTheSiteAsksAndRetriesABrokenConnection) {
    site_.AddFault(
        {.pathPrefix = "/page", .status = 429, .times = 1, .headers = {{"Retry-After", "1"}}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadPage(SiteUrl("/page")).body, "hello");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 1s);
    EXPECT_LT(waited, 3s);

    // The connection closes before any byte of the answer, twice; a cut after the answer
    // began is not retried.
    std::atomic<int> replies{0};
    RawHttpServer server([&replies](const std::string& request) {
        if (RawHttpServer::Target(request) == "/cut") {
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"};
        }
        return ++replies <= 2 ? RawReply{} : Ok("third time");
    });
    EXPECT_EQ(ReadPage(server.Url("/page")).body, "third time");
    EXPECT_EQ(ReadPage(server.Url("/cut")).failureKind, WebFailure::kDropped);
    EXPECT_EQ(server.Requests().size(), 4u);

    // A stop request ends the wait.
    site_.AddFault({.pathPrefix = "/page", .status = 503, .headers = {{"Retry-After", "10"}}});
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto stopStart = std::chrono::steady_clock::now();
    ReadPage(SiteUrl("/page"), stop.get_token());
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, 2s);
    stopper.join();
}

TEST_F(WebRequestTest, ABatchRetriesItsBusyPagesAndKeepsTheirOrder) {
    for (int page = 1; page <= 6; ++page) {
        site_.SetPage("/p?n=" + std::to_string(page), "page " + std::to_string(page));
    }
    site_.AddFault(
        {.pathPrefix = "/p?n=2", .status = 503, .times = 2, .headers = {{"Retry-After", "0"}}});
    site_.AddFault({.pathPrefix = "/p?n=5", .status = 429, .times = 1});
    site_.AddFault({.pathPrefix = "/p?n=6", .status = 503, .headers = {{"Retry-After", "0"}}});
    std::vector<WebRequestArgs> requests(6);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        requests[i].url = SiteUrl("/p?n=" + std::to_string(i + 1));
        requests[i].retryPage = true;
    }
    std::vector<std::string> bodies;
    WebRequests(requests, 3, {}, [&](std::size_t index, const WebResponse& response) {
        EXPECT_EQ(index, bodies.size());
        bodies.push_back(response.Answered() && response.httpStatus == 200
                             ? response.body
                             : "failed " + std::to_string(response.httpStatus.value_or(0)));
    });
    EXPECT_EQ(bodies, (std::vector<std::string>{"page 1", "page 2", "page 3", "page 4", "page 5",
                                                "failed 503"}));
    EXPECT_EQ(site_.Requests().size(), 6u + 2 + 1 + 3);
}

TEST_F(WebRequestTest, ASiteErrorIsAnAnswerWithItsStatus) {
    site_.AddFault({.pathPrefix = "/page", .status = 500});
    const WebResponse response = WebRequest(SiteUrl("/page"));
    EXPECT_TRUE(response.Answered());
    EXPECT_EQ(response.httpStatus, 500);
    EXPECT_EQ(response.failure, "");
    EXPECT_FALSE(response.body.empty());
}

// Each failure gives an empty body and says what went wrong, quickly.
TEST_F(WebRequestTest, FailuresGiveAnEmptyBodyAndAFailure) {
    WebSettings settings;
    settings.totalTimeout = 700ms;
    settings.maxBodyBytes = 64 << 10;
    SetWebSettings(settings);
    RawHttpServer server([](const std::string& request) {
        const std::string target = RawHttpServer::Target(request);
        if (target == "/nothing") return RawReply{};
        if (target == "/cut") return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"};
        // No length announced: the body ends when the connection closes.
        if (target == "/flood")
            return RawReply{"HTTP/1.1 200 OK\r\n\r\n" + std::string(70 << 10, 'x')};
        return RawReply{HttpReply("200 OK", "", "late"), 3s};
    });
    // A port nobody listens on: bind one, then give it up.
    const int closedPort = [] {
        RawHttpServer probe([](const std::string&) { return RawReply{}; });
        return probe.Port();
    }();
    site_.AddFault({.pathPrefix = "/drop", .dropMidBody = true});
    site_.AddFault({.pathPrefix = "/big", .oversizeBytes = (64 << 10) + 1});
    site_.SetPage("/drop", std::string(4000, 'd'));

    const struct {
        std::string url;
        WebFailure kind;
        bool statusArrived;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", WebFailure::kNoConnection, false},
        {server.Url("/nothing"), WebFailure::kDropped, false},
        {server.Url("/cut"), WebFailure::kDropped, true},
        {SiteUrl("/drop"), WebFailure::kDropped, true},
        {server.Url("/late"), WebFailure::kTimedOut, false},
        {SiteUrl("/big"), WebFailure::kTooLarge, true},
        {server.Url("/flood"), WebFailure::kTooLarge, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto start = std::chrono::steady_clock::now();
        const WebResponse response = WebRequest(c.url);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(response.failureKind, c.kind);
        EXPECT_FALSE(response.failure.empty());
        EXPECT_FALSE(response.Answered());
        EXPECT_EQ(response.body, "");
        EXPECT_EQ(response.httpStatus.has_value(), c.statusArrived);
    }
}

TEST_F(WebRequestTest, ABodyUpToTheLimitIsKept) {
    site_.AddFault({.pathPrefix = "/huge", .oversizeBytes = (std::size_t{64} << 20) + 1});
    EXPECT_EQ(WebRequest(SiteUrl("/huge")).failureKind, WebFailure::kTooLarge);

    WebSettings settings;
    settings.maxBodyBytes = 64 << 10;
    SetWebSettings(settings);
    RawHttpServer server([](const std::string&) {
        return RawReply{"HTTP/1.1 200 OK\r\n\r\n" + std::string(64 << 10, 'x')};
    });
    site_.AddFault({.pathPrefix = "/full", .oversizeBytes = 64 << 10});
    for (const std::string& url : {server.Url("/"), SiteUrl("/full")}) {
        const WebResponse response = WebRequest(url);
        EXPECT_TRUE(response.Answered()) << url << ": " << response.failure;
        EXPECT_EQ(response.body.size(), std::size_t{64} << 10) << url;
    }
}

TEST_F(WebRequestTest, ARequestThatCannotBeSentLeavesTheInputsAlone) {
    for (const char* url : {"", "ftp://127.0.0.1/x", "http://"}) {
        WebRequestArgs args;
        args.url = url;
        args.method = kPost;
        args.formText = "a=1";
        args.cookies = "c=1";
        const WebResponse response = WebRequest(args);
        EXPECT_EQ(response.failureKind, WebFailure::kNotSent) << url;
        EXPECT_EQ(args.extraHeaders, "") << url;
        EXPECT_EQ(args.bodyBytes, "") << url;
        EXPECT_EQ(args.cookies, "c=1") << url;
        EXPECT_EQ(response.rawHeaders, "") << url;
    }
}

TEST_F(WebRequestTest, AbortEndsRunningTransfersAndRefusesNewOnes) {
    site_.AddFault({.pathPrefix = "/slow", .delayMs = 5000});
    WebResponse slow;
    std::chrono::steady_clock::duration took{};
    std::thread worker([&] {
        const auto start = std::chrono::steady_clock::now();
        slow = WebRequest(SiteUrl("/slow"));
        took = std::chrono::steady_clock::now() - start;
    });
    std::this_thread::sleep_for(300ms);
    AbortAllTransfers();
    worker.join();
    EXPECT_EQ(slow.failureKind, WebFailure::kAborted);
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(slow.body, "");

    WebRequestArgs args;
    args.url = SiteUrl("/page");
    EXPECT_EQ(WebRequest(args).failureKind, WebFailure::kAborted);
    EXPECT_EQ(args.extraHeaders, "");  // nothing was sent

    AllowTransfers();
    EXPECT_EQ(WebRequest(SiteUrl("/page")).body, "hello");
}

TEST_F(WebRequestTest, AStopRequestEndsItsOwnTransferOnly) {
    site_.AddFault({.pathPrefix = "/slow", .delayMs = 1500});
    std::stop_source stopped;
    WebResponse cancelled;
    WebResponse other;
    std::chrono::steady_clock::duration took{};
    std::thread first([&] {
        const auto start = std::chrono::steady_clock::now();
        cancelled = WebRequest(SiteUrl("/slow"), kGet, {}, stopped.get_token());
        took = std::chrono::steady_clock::now() - start;
    });
    std::thread second([&] { other = WebRequest(SiteUrl("/slow")); });
    std::this_thread::sleep_for(300ms);
    stopped.request_stop();
    first.join();
    second.join();
    EXPECT_EQ(cancelled.failureKind, WebFailure::kAborted);
    EXPECT_LT(took, 1000ms);
    EXPECT_TRUE(other.Answered());

    WebRequestArgs args;
    args.url = SiteUrl("/page");
    args.stop = stopped.get_token();
    EXPECT_EQ(WebRequest(args).failureKind, WebFailure::kAborted);
    EXPECT_EQ(args.extraHeaders, "");  // nothing was sent
}

TEST_F(WebRequestTest, ConnectionsServeLaterRequestsOfTheirThreadOnly) {
    RawHttpServer server([](const std::string&) { return Ok("k", false); });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WebRequest(server.Url("/")).body, "k");
    EXPECT_EQ(server.Connections(), 1);

    std::thread other([&] { EXPECT_EQ(WebRequest(server.Url("/")).body, "k"); });
    other.join();
    EXPECT_EQ(server.Connections(), 2);

    WebSettings settings;
    settings.reuseConnections = false;
    SetWebSettings(settings);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WebRequest(server.Url("/")).body, "k");
    EXPECT_EQ(server.Connections(), 5);
}

// A server whose request "/p?i=N" of a batch of `count` answers "page N" after (count - N) x
// 25 ms, so that early requests come last, and that counts how many it holds at once.
class SlowEarlyPages {
public:
    explicit SlowEarlyPages(int count)
        : count_(count), server_([this](const std::string& request) { return Answer(request); }) {}

    std::vector<WebRequestArgs> Batch() const {
        std::vector<WebRequestArgs> batch(static_cast<std::size_t>(count_));
        for (int i = 0; i < count_; ++i) batch[i].url = server_.Url("/p?i=" + std::to_string(i));
        return batch;
    }
    int MostAtOnce() const { return mostAtOnce_; }
    int Connections() const { return server_.Connections(); }
    void FailPage(int page) { failing_ = page; }

private:
    RawReply Answer(const std::string& request) {
        const int page = std::stoi(RawHttpServer::Target(request).substr(5));
        const int now = ++atOnce_;
        for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
        }
        std::this_thread::sleep_for(25ms * (count_ - page));
        --atOnce_;
        if (page == failing_) return {HttpReply("500 Oops", "", "no"), 0ms, false};
        return Ok("page " + std::to_string(page), false);
    }

    const int count_;
    std::atomic<int> atOnce_{0};
    std::atomic<int> mostAtOnce_{0};
    int failing_ = -1;
    RawHttpServer server_;
};

TEST_F(WebRequestTest, ABatchHandsItsResponsesOverInOrderWithAtMostKInFlight) {
    for (int inFlight : {1, 3, 8}) {
        SCOPED_TRACE(inFlight);
        SlowEarlyPages pages(8);
        pages.FailPage(5);
        std::vector<WebRequestArgs> batch = pages.Batch();
        std::vector<std::size_t> order;
        WebRequests(batch, inFlight, {}, [&](std::size_t index, const WebResponse& response) {
            order.push_back(index);
            if (index == 5) {
                EXPECT_EQ(response.httpStatus, 500);
            } else {
                EXPECT_TRUE(response.Answered()) << response.failure;
                EXPECT_EQ(response.body, "page " + std::to_string(index));
            }
        });
        EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_LE(pages.MostAtOnce(), inFlight);
        if (inFlight > 1) {
            EXPECT_GT(pages.MostAtOnce(), 1);
        }
        // Connections are kept and reused: never more than the requests in flight.
        EXPECT_LE(pages.Connections(), inFlight);
        // The header text as sent comes back in each request's args, as from WebRequest.
        EXPECT_NE(batch[7].extraHeaders.find("Accept:"), std::string::npos);
    }
}

TEST_F(WebRequestTest, AStopEndsEveryTransferOfABatchAndHandsNothingMore) {
    site_.AddFault({.pathPrefix = "/slow", .delayMs = 60000});
    std::vector<WebRequestArgs> batch(6);
    batch[0].url = SiteUrl("/page");
    for (std::size_t i = 1; i < batch.size(); ++i) batch[i].url = SiteUrl("/slow");
    std::stop_source stop;
    std::vector<std::size_t> handed;
    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    WebRequests(batch, 4, stop.get_token(),
                [&](std::size_t index, const WebResponse&) { handed.push_back(index); });
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(handed, std::vector<std::size_t>{0});
    // Page 0, then four slow pages in flight at once; the sixth never went out.
    EXPECT_EQ(site_.Requests().size(), 5u);
}

// The peak of this process's resident memory since the last reset, in bytes, and its reset;
// Linux only (0 elsewhere, and where the kernel does not keep it).
std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST_F(WebRequestTest, ALatePageHoldsBackNoMoreThanTheWindowOfPagesAfterIt) {
    constexpr std::size_t kPages = 80;
    constexpr std::size_t kPageBytes = std::size_t{1} << 20;
    for (const int inFlight : {1, 4}) {
        SCOPED_TRACE(inFlight);
        const std::size_t window = kLookAheadPerTransfer * static_cast<std::size_t>(inFlight);
        site_.ClearFaults();
        site_.ClearRequests();
        // The first page comes a second late, every later one at once with a megabyte.
        site_.AddFault({.pathPrefix = "/page?0&", .delayMs = 1000});
        site_.AddFault({.pathPrefix = "/page", .oversizeBytes = kPageBytes});
        std::vector<WebRequestArgs> batch(kPages);
        for (std::size_t i = 0; i < kPages; ++i) {
            batch[i].url = SiteUrl("/page?" + std::to_string(i) + "&");
        }
        ResetPeakResident();
        const std::size_t before = PeakResidentBytes();
        std::size_t askedBeforeTheFirst = 0;
        std::vector<std::size_t> order;
        WebRequests(batch, inFlight, {}, [&](std::size_t index, const WebResponse& response) {
            if (index == 0) askedBeforeTheFirst = site_.Requests().size();
            EXPECT_TRUE(response.Answered()) << index << response.failure;
            order.push_back(index);
        });
        const std::size_t peak = PeakResidentBytes();
        std::printf(
            "%d in flight: peak resident memory grew by %.1f MiB; bound %zu pages x "
            "%zu MiB = %zu MiB\n",
            inFlight, static_cast<double>(peak - std::min(peak, before)) / (1 << 20), window,
            kPageBytes >> 20, window * (kPageBytes >> 20));
        // No page was asked for a window or more past the late one while it was awaited.
        EXPECT_LE(askedBeforeTheFirst, window);
        ASSERT_EQ(order.size(), kPages);
        for (std::size_t i = 0; i < kPages; ++i) EXPECT_EQ(order[i], i);
    }
}

}  // namespace
}  // namespace roomdesk
