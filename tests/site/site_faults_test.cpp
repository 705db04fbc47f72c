/*
 * Checks how each Fault that the StandInSite accepts changes the bytes a client receives. The site
 * has empty data plus two hand-set 1000-byte pages. Every request goes through SendRaw on a fresh
 * connection that the site closes, so a cut body shows up as a short read. Faults are added just
 * before the requests they target, and ClearFaults resets them between cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "site/stand_in_site.h"
#include "site_test_support.h"

namespace roomdesk::site {
namespace {

using Clock = std::chrono::steady_clock;

class SiteFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = site_.Start();
        ASSERT_GT(port_, 0);
        site_.SetPage("/page?n=1", page_);
        site_.SetPage("/page?n=2", page_);
    }

    // The reply to a GET on a fresh connection, as raw bytes.
    std::string Raw(const std::string& target) {
        // Connection: close makes the site end the connection after its reply, so SendRaw returns
        // on the close instead of waiting out its idle limit.
        return testing::SendRaw(
            port_, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }

    // Splits at the first blank line; a reply with no complete header gives an empty body.
    static std::string BodyOf(const std::string& raw) {
        const auto end = raw.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : raw.substr(end + 4);
    }

    StandInSite site_{SiteData{}};
    int port_ = -1;
    const std::string page_ = std::string(1000, 'p');
};

TEST_F(SiteFaultsTest, EachFaultShapesTheReply) {
    struct Case {
        const char* what;
        Fault fault;
        const char* statusLine;
        std::string contentLength;
        std::size_t bodyBytes;  // what arrives before the connection closes
    } const cases[] = {
        {"none", Fault{.pathPrefix = "/other"}, "HTTP/1.1 200", "1000", 1000},
        {"HTTP 500", Fault{.status = 500}, "HTTP/1.1 500", "", 0},
        {"truncated", Fault{.truncateBody = true}, "HTTP/1.1 200", "500", 500},
        {"dropped mid-body", Fault{.dropMidBody = true}, "HTTP/1.1 200", "1000", 500},
        {"oversized", Fault{.oversizeBytes = 3 << 20}, "HTTP/1.1 200", std::to_string(3 << 20),
         3u << 20},
        {"oversized and dropped", Fault{.dropMidBody = true, .oversizeBytes = 1 << 20},
         "HTTP/1.1 200", std::to_string(1 << 20), 1u << 19},
        {"a body of its own", Fault{.body = std::string("\xFF\xFE<td>", 6)}, "HTTP/1.1 200", "6",
         6},
        {"an empty body", Fault{.body = std::string()}, "HTTP/1.1 200", "0", 0},
    };
    // The 'none' case's prefix never matches /page?n=1. Sizes: 3 << 20 is 3145728 bytes, declared
    // and sent in full; the dropped 1 << 20 reply declares 1048576 bytes and delivers half of
    // them, 524288.
    for (const auto& c : cases) {
        site_.ClearFaults();
        site_.AddFault(c.fault);
        const std::string raw = Raw("/page?n=1");
        // rfind at position 0 only tests that the reply begins with the status line.
        EXPECT_EQ(raw.rfind(c.statusLine, 0), 0u) << c.what << ": " << raw.substr(0, 40);
        if (!c.contentLength.empty()) {
            EXPECT_NE(raw.find("\r\nContent-Length: " + c.contentLength + "\r\n"),
                      std::string::npos)
                << c.what;
            EXPECT_EQ(BodyOf(raw).size(), c.bodyBytes) << c.what;
        }
    }
    // Eight cases send eight requests, and each one is logged whether it was faulted or not.
    EXPECT_EQ(site_.Requests().size(), std::size(cases)) << "faulted requests are recorded too";
}

TEST_F(SiteFaultsTest, AnErrorStatusKeepsThePageFromRunning) {
    // times = 1 spends the fault on the first request, which gets 500 with no digits drawn; the
    // next request runs normally.
    site_.AddFault(Fault{.status = 500, .times = 1});
    EXPECT_EQ(Raw("/member/login/captcha?_t=0.1").rfind("HTTP/1.1 500", 0), 0u);
    EXPECT_EQ(site_.CaptchaDigits(), "") << "no captcha was drawn";
    EXPECT_EQ(Raw("/member/login/captcha?_t=0.1").rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(site_.CaptchaDigits().size(), 4u);
}

TEST_F(SiteFaultsTest, PrefixAndTimesChooseTheRequests) {
    // Trace: the first n=2 request takes the 503 fault and leaves the '/page' fault unspent, so
    // the fault added earlier wins. n=1 then gets the 500-byte truncation, and the second n=2
    // spends the last 503. Both faults are then used up, and full pages return.
    site_.AddFault(Fault{.pathPrefix = "/page?n=2", .status = 503, .times = 2});
    site_.AddFault(Fault{.pathPrefix = "/page", .truncateBody = true, .times = 1});
    struct Step {
        const char* target;
        const char* statusLine;
        std::size_t bodyBytes;
    } const steps[] = {
        {"/page?n=2", "HTTP/1.1 503", 0},    {"/page?n=1", "HTTP/1.1 200", 500},
        {"/page?n=2", "HTTP/1.1 503", 0},    {"/page?n=2", "HTTP/1.1 200", 1000},
        {"/page?n=1", "HTTP/1.1 200", 1000},
    };
    for (const auto& step : steps) {
        const std::string raw = Raw(step.target);
        EXPECT_EQ(raw.rfind(step.statusLine, 0), 0u) << step.target;
        if (step.bodyBytes) {
            EXPECT_EQ(BodyOf(raw).size(), step.bodyBytes) << step.target;
        }
    }
}

TEST_F(SiteFaultsTest, DelayHoldsTheReplyButNotTheStop) {
    site_.AddFault(Fault{.delayMs = 300, .times = 1});
    auto start = Clock::now();
    EXPECT_EQ(BodyOf(Raw("/page?n=1")), page_);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));

    site_.AddFault(Fault{.delayMs = 20000});
    // With no times set, this delay stays in force. Waiting until the log holds this second
    // request ensures the reply is being held when Stop is called.
    auto slow = std::async(std::launch::async, [this] { return Raw("/page?n=1"); });
    while (site_.Requests().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    start = Clock::now();
    site_.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    slow.get();
}

}  // namespace
}  // namespace roomdesk::site
