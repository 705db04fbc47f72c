// The time-outs and the proxy that the settings file names, and what they do to a request.
#include "shell/web_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "site/stand_in_site.h"
#include "web/web_request.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Empty text gives the defaults, 5 s and 20 s. Whitespace is trimmed. Zero is raised to 1 s.
// Connect is capped at 60 s and total at 300 s, even for numbers beyond int. Negative, fractional
// or non-numeric text falls back to the default. Connect is then held to the total: "30"/"10"
// gives 10 s/10 s, and ""/"2" lowers the default 5 s to 2 s.
TEST(WebConfigTest, TimeOutsAreWholeSecondsWithinBounds) {
    const struct {
        const char* connect;
        const char* total;
        milliseconds connectTimeout, totalTimeout;
    } cases[] = {
        {"", "", 5s, 20s},
        {"3", "40", 3s, 40s},
        {" 2 ", "\t9", 2s, 9s},
        {"0", "0", 1s, 1s},
        {"61", "301", 60s, 300s},
        {"99999999999", "99999999999", 60s, 300s},
        {"-3", "1.5", 5s, 20s},
        {"ten", "2s", 5s, 20s},
        // Connecting takes no longer than the whole exchange may.
        {"30", "10", 10s, 10s},
        {"", "2", 2s, 2s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.connect) + " / " + c.total);
        const WebSettings settings = WebSettingsOf(c.connect, c.total, "");
        EXPECT_EQ(settings.connectTimeout, c.connectTimeout);
        EXPECT_EQ(settings.totalTimeout, c.totalTimeout);
        EXPECT_EQ(settings.proxy, std::nullopt);
        EXPECT_EQ(settings.maxBodyBytes, WebSettings{}.maxBodyBytes);
    }
    // The proxy is trimmed, and "direct" is kept as it is.
    EXPECT_EQ(WebSettingsOf("", "", " http://10.0.0.1:3128 ").proxy, "http://10.0.0.1:3128");
    EXPECT_EQ(WebSettingsOf("", "", "direct").proxy, "direct");
}

TEST(WebConfigTest, TheSettingsFileTimesRequestsOut) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("web_config_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".ini");
    // Only the total is written, as 1. The default 5 s connect is then held to it, giving 1 s.
    ASSERT_TRUE(WriteSetting(path, kSettingsSection, kTotalTimeoutKey, "1"));
    site::StandInSite site(site::SiteData::Demo(site::LocalDate()));
    ASSERT_GT(site.Start(), 0);
    // Each request under /room/my/ is answered only after 4000 ms, well past the 1 s total.
    site.AddFault({.pathPrefix = "/room/my/", .delayMs = 4000});

    const WebSettings settings = WebSettingsFrom(path);
    std::filesystem::remove(path);
    EXPECT_EQ(settings.totalTimeout, 1s);
    EXPECT_EQ(settings.connectTimeout, 1s);
    SetWebSettings(settings);
    const auto start = std::chrono::steady_clock::now();
    const WebResponse response = WebRequest(site.BaseUrl() + "/room/my/");
    const auto took = std::chrono::steady_clock::now() - start;
    // The settings apply to every later request, so the defaults are restored before any
    // expectation can fail.
    SetWebSettings(WebSettings{});

    EXPECT_EQ(response.failureKind, WebFailure::kTimedOut);
    // The 1 s total ends the request as a time-out: after 0.9 s at least and well before the 4 s
    // delay.
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
}

}  // namespace
}  // namespace roomdesk
