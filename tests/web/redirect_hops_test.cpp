// Every answer with a Location, whatever its status, against the same redirect rules; a form sent
// once however its connection ends; no user name or password of a URL in a header. Over loopback
// with raw servers alone, so that the Windows build runs it too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "raw_http_server.h"
#include "web/web_request.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;
using testing::HeaderLines;
using testing::HttpReply;
using testing::RawHttpServer;
using testing::RawReply;

constexpr char kForm[] = "password=secret";

class RedirectHopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllowTransfers();
        SetWebSettings(WebSettings{});
        ClearCookieStore();
    }
    void TearDown() override { ClearCookieStore(); }
};

// The site answers "/form?<status>" with that status and a Location of the test's choice, and
// "/landed" with a page; the other site records whatever reaches it.
TEST_F(RedirectHopsTest, EveryStatusWithALocationMeetsTheSameRules) {
    RawHttpServer elsewhere(
        [](const std::string&) { return RawReply{HttpReply("200 OK", "", "elsewhere")}; });
    std::string location;
    RawHttpServer site([&location](const std::string& request) {
        const std::string target = RawHttpServer::Target(request);
        if (target == "/landed") return RawReply{HttpReply("200 OK", "", "landed")};
        return RawReply{HttpReply(target.substr(6) + " Whatever",
                                  "Location: " + location + "\r\nSet-Cookie: hop=1\r\n", "")};
    });
    const std::string away = elsewhere.Url("") + "/take";
    enum Ends { kAnswer, kLanded, kElsewhere, kRefused, kOtherFailure };
    const struct {
        int status;
        int method;
        std::string location;
        Ends ends;
        const char* landedAs;  // the request line of the hop on the site, when it landed there
    } cases[] = {
        // A form never leaves its site, whichever status asks it to.
        {301, kPost, away, kRefused, nullptr},
        {302, kPost, away, kRefused, nullptr},
        {303, kPost, away, kRefused, nullptr},
        {307, kPost, away, kRefused, nullptr},
        {308, kPost, away, kRefused, nullptr},
        {302, kHead, away, kRefused, nullptr},
        // Any other 3xx is the answer itself: its Location is not followed.
        {300, kPost, away, kAnswer, nullptr},
        {304, kPost, away, kAnswer, nullptr},
        {305, kPost, away, kAnswer, nullptr},
        {306, kPost, away, kAnswer, nullptr},
        {304, kGet, away, kAnswer, nullptr},
        {300, kGet, away, kAnswer, nullptr},
        {304, kPost, "/landed", kAnswer, nullptr},
        // A page may go to another site; within the site, a form goes on as browsers take it.
        {301, kGet, away, kElsewhere, nullptr},
        {308, kGet, away, kElsewhere, nullptr},
        {302, kPost, "/landed", kLanded, "GET /landed HTTP/1.1"},
        {303, kPost, "/landed", kLanded, "GET /landed HTTP/1.1"},
        {307, kPost, "/landed", kLanded, "POST /landed HTTP/1.1"},
        {308, kPost, "/landed", kLanded, "POST /landed HTTP/1.1"},
        // A redirect status without a Location is an answer; one to no web address fails.
        {302, kGet, "", kAnswer, nullptr},
        {302, kGet, "ftp://localhost/x", kOtherFailure, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " on a method " + std::to_string(c.method) +
                     " to «" + c.location + "»");
        ClearCookieStore();
        location = c.location;
        const std::size_t elsewhereBefore = elsewhere.Requests().size();
        const std::size_t siteBefore = site.Requests().size();

        const WebResponse response =
            WebRequest(site.Url("/form?" + std::to_string(c.status)), c.method, kForm);

        const std::vector<std::string> reached = elsewhere.Requests();
        EXPECT_EQ(reached.size() - elsewhereBefore, c.ends == kElsewhere ? 1u : 0u);
        for (const std::string& request : reached)
            EXPECT_EQ(request.find("secret"), std::string::npos);
        const std::vector<std::string> onSite = site.Requests();
        ASSERT_EQ(onSite.size() - siteBefore, c.ends == kLanded ? 2u : 1u);
        switch (c.ends) {
            case kAnswer:
                ASSERT_TRUE(response.Answered()) << response.failure;
                EXPECT_EQ(response.httpStatus, c.status);
                break;
            case kLanded: {
                ASSERT_TRUE(response.Answered()) << response.failure;
                EXPECT_EQ(response.body, "landed");
                const std::string& hop = onSite.back();
                EXPECT_EQ(hop.substr(0, hop.find("\r\n")), c.landedAs);
                EXPECT_EQ(RawHttpServer::Body(hop), c.status >= 307 ? kForm : "");
                // The cookie the redirect set went into the store and on with the next hop.
                EXPECT_EQ(HeaderLines(hop, "cookie"), std::vector<std::string>{"Cookie: hop=1"});
                break;
            }
            case kElsewhere:
                ASSERT_TRUE(response.Answered()) << response.failure;
                EXPECT_EQ(response.body, "elsewhere");
                break;
            case kRefused:
                EXPECT_EQ(response.failureKind, WebFailure::kRedirectedAway) << response.failure;
                EXPECT_EQ(response.httpStatus, c.status);
                EXPECT_EQ(response.body, "");
                break;
            case kOtherFailure:
                EXPECT_EQ(response.failureKind, WebFailure::kOther) << response.failure;
                EXPECT_FALSE(response.Answered());
                break;
        }
    }
}

TEST_F(RedirectHopsTest, ALoopOfRedirectsEndsAfterTenHops) {
    RawHttpServer site([](const std::string&) {
        return RawReply{HttpReply("302 Found", "Location: /again\r\n", "")};
    });
    const WebResponse response = WebRequest(site.Url("/start"));
    EXPECT_EQ(response.failureKind, WebFailure::kOther) << response.failure;
    EXPECT_FALSE(response.Answered());
    EXPECT_EQ(site.Requests().size(), 11u);
}

// The site keeps its connections open for pages, and drops any connection right after reading a
// form, before a byte of the answer: the form may have been taken, so it is not sent again.
TEST_F(RedirectHopsTest, AFormLostOnItsConnectionIsSentOnce) {
    RawHttpServer site([](const std::string& request) {
        if (!RawHttpServer::Body(request).empty()) return RawReply{};
        return RawReply{HttpReply("200 OK", "", "page"), 0ms, false};
    });
    for (const auto& [method, verb] : {std::pair{kPost, "POST /form "}, {kHead, "HEAD /form "}}) {
        SCOPED_TRACE(verb);
        const std::size_t before = site.Requests().size();
        // A page read first leaves a kept-alive connection that the form could be sent on.
        EXPECT_EQ(WebRequest(site.Url("/page")).body, "page");
        const WebResponse lost = WebRequest(site.Url("/form"), method, kForm);
        EXPECT_EQ(lost.failureKind, WebFailure::kDropped) << lost.failure;
        const std::vector<std::string> requests = site.Requests();
        ASSERT_EQ(requests.size() - before, 2u);
        EXPECT_TRUE(requests.back().starts_with(verb)) << requests.back();
    }
    // Pages still share their connection.
    const int connections = site.Connections();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WebRequest(site.Url("/page")).body, "page");
    EXPECT_LE(site.Connections() - connections, 1);
}

// The site's address may name a user and a password; they go out in no header we build, to the
// site or past a redirect to another site.
TEST_F(RedirectHopsTest, TheUserAndPasswordOfTheAddressStayOutOfTheHeaders) {
    RawHttpServer elsewhere(
        [](const std::string&) { return RawReply{HttpReply("200 OK", "", "picture")}; });
    const std::string away = elsewhere.Url("") + "/picture";
    RawHttpServer site([&away](const std::string&) {
        return RawReply{HttpReply("302 Found", "Location: " + away + "\r\n", "")};
    });
    const std::string siteAddress = "127.0.0.1:" + std::to_string(site.Port());
    WebRequestArgs args;
    args.url = "http://alice:PassW0rd@" + siteAddress + "/member/login/captcha?_t=0.1";
    const WebResponse response = WebRequest(args);

    EXPECT_EQ(response.body, "picture") << response.failure;
    const std::string referer = "Referer: http://" + siteAddress + "/member/login/captcha?_t=0.1";
    EXPECT_NE(args.extraHeaders.find(referer), std::string::npos) << args.extraHeaders;
    EXPECT_EQ(args.extraHeaders.find("PassW0rd"), std::string::npos);
    ASSERT_EQ(site.Requests().size(), 1u);
    EXPECT_EQ(HeaderLines(site.Requests()[0], "referer"), std::vector<std::string>{referer});
    ASSERT_EQ(elsewhere.Requests().size(), 1u);
    const std::string hop = elsewhere.Requests()[0];
    EXPECT_EQ(HeaderLines(hop, "referer"), std::vector<std::string>{referer});
    EXPECT_EQ(hop.find("alice"), std::string::npos) << hop;
    EXPECT_EQ(hop.find("PassW0rd"), std::string::npos) << hop;
    EXPECT_EQ(HeaderLines(hop, "authorization"), std::vector<std::string>{});
}

}  // namespace
}  // namespace roomdesk
