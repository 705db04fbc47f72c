// When a page read is tried again, and after how long.
#include "web/retry_policy.h"

#include <gtest/gtest.h>

#include <utility>

namespace roomdesk {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

TEST(RetryPolicyTest, RetryAfterIsReadAsSecondsOrADate) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    const auto now = std::chrono::system_clock::from_time_t(784111777);
    const struct {
        const char* value;
        std::optional<milliseconds> wait;
    } cases[] = {
        {"0", 0ms},
        {" 7 ", 7000ms},
        {"120", 120000ms},
        {"99999999999999", milliseconds::max()},
        {"Sun, 06 Nov 1994 08:49:40 GMT", 3000ms},
        {"Sun, 06 Nov 1994 08:49:00 GMT", 0ms},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RetryAfterWait(c.value, now), c.wait) << c.value;
    }
}

WebResponse Answer(int status, const char* headers = "") {
    WebResponse response;
    response.httpStatus = status;
    response.rawHeaders = std::string("HTTP/1.1 ") + std::to_string(status) + " X\r\n" + headers;
    return response;
}

WebResponse Failure(WebFailure kind, std::optional<int> status) {
    WebResponse response;
    response.failureKind = kind;
    response.httpStatus = status;
    return response;
}

TEST(RetryPolicyTest, OnlyABusySiteOrAConnectionBrokenBeforeTheAnswerIsTriedAgain) {
    const struct {
        const char* what;
        WebResponse response;
        int retriesDone;
        std::optional<milliseconds> wait;
    } cases[] = {
        {"429", Answer(429), 0, 500ms},
        {"503, second retry", Answer(503), 1, 1000ms},
        {"503, third retry", Answer(503), 2, 2000ms},
        {"503, retries used up", Answer(503), 3, std::nullopt},
        {"Retry-After", Answer(429, "Retry-After: 3\r\n"), 0, 3000ms},
        {"retry-after in lower case", Answer(503, "retry-after: 2\r\n"), 2, 2000ms},
        {"Retry-After over the cap", Answer(503, "Retry-After: 3600\r\n"), 0, 10000ms},
        {"Retry-After unreadable", Answer(503, "Retry-After: later\r\n"), 1, 1000ms},
        {"200", Answer(200), 0, std::nullopt},
        {"500", Answer(500), 0, std::nullopt},
        {"404", Answer(404), 0, std::nullopt},
        {"broken before the answer", Failure(WebFailure::kDropped, std::nullopt), 0, 500ms},
        {"broken mid-body", Failure(WebFailure::kDropped, 503), 0, std::nullopt},
        {"no connection", Failure(WebFailure::kNoConnection, std::nullopt), 0, std::nullopt},
        {"timed out", Failure(WebFailure::kTimedOut, std::nullopt), 0, std::nullopt},
        {"aborted", Failure(WebFailure::kAborted, std::nullopt), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageRetryWait(c.response, c.retriesDone), c.wait) << c.what;
    }
}

// The waits of one reading come out of one budget: each is taken whole while it fits, and one
// that does not fit takes nothing, so a shorter one may still be granted after it.
TEST(RetryPolicyTest, ARetryBudgetGrantsWaitsWhileTheyFit) {
    RetryBudget budget(milliseconds(2500));
    const std::pair<int, bool> waits[] = {
        {1000, true}, {1000, true}, {1000, false}, {500, true}, {1, false}, {0, true},
    };
    for (const auto& [wait, granted] : waits) {
        SCOPED_TRACE(wait);
        EXPECT_EQ(budget.Take(milliseconds(wait)), granted);
    }
    EXPECT_FALSE(RetryBudget(milliseconds(0)).Take(milliseconds(1)));
    EXPECT_TRUE(RetryBudget().Take(kRetryWaitBudget));
}

}  // namespace
}  // namespace roomdesk
