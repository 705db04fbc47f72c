/*
 * Checks that ExchangeFailed and FailureMessage agree on every case: a response counts as failed
 * exactly when its expected message is non-empty, and FailureMessage returns that message after
 * conversion by Utf8ToAnsi. The table covers a plain 200, statuses that arrived but hold no usable
 * page, and each WebFailure kind, including a response with neither a status nor a failure kind.
 */
#include "web/failure_message.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace roomdesk {
namespace {

// Only the status and the failure kind are set; every other field keeps its default, so each case
// depends on these two values alone.
WebResponse Response(std::optional<int> status, WebFailure kind) {
    WebResponse response;
    response.httpStatus = status;
    response.failureKind = kind;
    return response;
}

TEST(FailureMessage, TellsWhyAnExchangeFailed) {
    struct Case {
        std::optional<int> status;
        WebFailure kind;
        const char* utf8Message;  // empty: not a failure
    };
    // Only the first row, a 200 with kNone, is a success. A missing status with kNone still gets
    // the generic message, so having no status is itself a failure.
    const Case cases[] = {
        {200, WebFailure::kNone, ""},
        // A 3xx handed back was not followed: it holds neither a page nor a verdict.
        {302, WebFailure::kNone, "网站返回错误（HTTP 302）"},
        {304, WebFailure::kNone, "网站返回错误（HTTP 304）"},
        {404, WebFailure::kNone, "网站返回错误（HTTP 404）"},
        {500, WebFailure::kNone, "网站返回错误（HTTP 500）"},
        {std::nullopt, WebFailure::kNoConnection, "无法连接网站"},
        {std::nullopt, WebFailure::kTimedOut, "网站响应超时"},
        {200, WebFailure::kDropped, "与网站的连接中断"},
        {200, WebFailure::kTooLarge, "网站返回的数据过大"},
        {307, WebFailure::kRedirectedAway, "网站将请求转向其他网站，已拒绝"},
        {302, WebFailure::kRedirectedToHttp, "网站将请求转向未加密的连接，已拒绝"},
        {std::nullopt, WebFailure::kNotSent, "网络请求失败"},
        {std::nullopt, WebFailure::kAborted, "网络请求失败"},
        {std::nullopt, WebFailure::kNone, "网络请求失败"},
    };
    for (const Case& c : cases) {
        const WebResponse response = Response(c.status, c.kind);
        // The expected text goes through the same UTF-8 to ANSI conversion that FailureMessage's
        // output is in, so the two compare byte for byte.
        const Text expected = Utf8ToAnsi(c.utf8Message);
        EXPECT_EQ(ExchangeFailed(response), !expected.empty()) << c.utf8Message;
        EXPECT_EQ(FailureMessage(response), expected) << c.utf8Message;
    }
}

}  // namespace
}  // namespace roomdesk
