// Which redirects a request may follow, and where a Location points.
#include "web/redirect_policy.h"

#include <gtest/gtest.h>

namespace roomdesk {
namespace {

// A request that carries a body, whether POST or HEAD with a body, may follow only to the same
// scheme, host and port. Host case and an explicit default port do not matter, and an empty target
// counts as another origin. A request without a body may go to any site. Leaving https for http is
// kDownToHttp before origin is considered, as the POST and empty-target rows from https show.
TEST(RedirectPolicyTest, AFormStaysOnItsOriginAndNothingStepsDownToHttp) {
    const struct {
        const char* from;
        const char* to;
        int method;
        bool hasBody;
        RedirectVerdict verdict;
    } cases[] = {
        {"http://site.test/a", "http://site.test/b", kPost, true, RedirectVerdict::kFollow},
        {"http://site.test/a", "http://SITE.test:80/b", kPost, true, RedirectVerdict::kFollow},
        {"http://site.test/a", "http://other.test/a", kPost, true, RedirectVerdict::kOtherOrigin},
        {"http://site.test/a", "http://site.test:8080/a", kPost, true,
         RedirectVerdict::kOtherOrigin},
        {"http://site.test/a", "https://site.test/a", kPost, true, RedirectVerdict::kOtherOrigin},
        {"http://site.test/a", "", kPost, true, RedirectVerdict::kOtherOrigin},
        {"http://site.test/a", "http://other.test/a", kHead, true, RedirectVerdict::kOtherOrigin},
        {"http://site.test/a", "http://other.test/a", kHead, false, RedirectVerdict::kFollow},
        {"http://site.test/a", "http://other.test/a", kGet, false, RedirectVerdict::kFollow},
        {"http://site.test/a", "https://other.test/a", kGet, false, RedirectVerdict::kFollow},
        {"https://site.test/a", "https://other.test/a", kGet, false, RedirectVerdict::kFollow},
        {"https://site.test/a", "http://site.test/a", kGet, false, RedirectVerdict::kDownToHttp},
        {"https://site.test/a", "http://site.test/a", kPost, true, RedirectVerdict::kDownToHttp},
        {"HTTPS://site.test/a", "http://other.test/", kGet, false, RedirectVerdict::kDownToHttp},
        {"https://site.test/a", "", kGet, false, RedirectVerdict::kDownToHttp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " method " + std::to_string(c.method));
        // The table keeps methods as plain ints, so each is cast to HttpMethod for the call.
        EXPECT_EQ(JudgeRedirect(c.from, c.to, static_cast<HttpMethod>(c.method), c.hasBody),
                  c.verdict);
    }
}

// A relative path resolves against the base's directory, and a path starting with "/" replaces the
// base's path. A scheme-relative Location keeps the base's scheme but takes its own host, dropping
// the base's port. A Location that cannot be parsed resolves to an empty string. Bytes a URL may
// not hold are percent-escaped one byte at a time in lower-case hex, and escapes already present
// are kept unchanged.
TEST(RedirectPolicyTest, ALocationIsReadAgainstTheURLItAnswers) {
    const struct {
        const char* base;
        const char* location;
        const char* resolved;
    } cases[] = {
        {"http://site.test/room/my/", "/member/login", "http://site.test/member/login"},
        {"http://site.test/room/my/", "profit?page=2", "http://site.test/room/my/profit?page=2"},
        {"http://site.test:81/a", "//other.test/b", "http://other.test/b"},
        {"https://site.test/a", "http://other.test:8080/b", "http://other.test:8080/b"},
        {"http://site.test/a", "http://[bad", ""},
        // Spaces and other bytes a URL may not hold are sent escaped, as the redirect goes.
        {"https://site.test/a", "/a b", "https://site.test/a%20b"},
        {"https://site.test/a", "/a%20b?x=%2F&y=1", "https://site.test/a%20b?x=%2F&y=1"},
        {"https://site.test/a", "https://site.test/x y", "https://site.test/x%20y"},
        {"https://site.test/a", "https://site.test/房间", "https://site.test/%e6%88%bf%e9%97%b4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveLocation(c.base, c.location), c.resolved) << c.location;
    }
}

}  // namespace
}  // namespace roomdesk
