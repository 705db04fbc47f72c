/*
 * Turns a failed exchange into a short message for the owner. The failure kind picks a UTF-8 text,
 * which is converted to the system code page.
 */
#include "web/failure_message.h"

#include "text/encoding.h"

namespace roomdesk {

bool ExchangeFailed(const WebResponse& response) {
    // Any status of 300 or more counts as failed, 3xx included.
    return !response.Answered() || *response.httpStatus >= 300;
}

Text FailureMessage(const WebResponse& response) {
    if (!ExchangeFailed(response)) return {};
    // Generic text for the kinds that have no message of their own.
    const char* utf8 = "网络请求失败";
    switch (response.failureKind) {
        case WebFailure::kNoConnection:
            utf8 = "无法连接网站";
            break;
        case WebFailure::kTimedOut:
            utf8 = "网站响应超时";
            break;
        case WebFailure::kDropped:
            utf8 = "与网站的连接中断";
            break;
        case WebFailure::kTooLarge:
            utf8 = "网站返回的数据过大";
            break;
        case WebFailure::kUntrusted:
            utf8 = "无法验证网站的证书";
            break;
        case WebFailure::kRedirectedAway:
            utf8 = "网站将请求转向其他网站，已拒绝";
            break;
        case WebFailure::kRedirectedToHttp:
            utf8 = "网站将请求转向未加密的连接，已拒绝";
            break;
        case WebFailure::kNone:
            // kNone with, say, status 404 names "HTTP 404"; without a status it falls back to the
            // generic text.
            if (!response.httpStatus) break;
            return Utf8ToAnsi("网站返回错误（HTTP " + std::to_string(*response.httpStatus) + "）");
        case WebFailure::kNotSent:
        case WebFailure::kAborted:
        case WebFailure::kOther:
            break;
    }
    return Utf8ToAnsi(utf8);
}

}  // namespace roomdesk
