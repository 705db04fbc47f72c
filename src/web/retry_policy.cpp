/*
 * Decides whether a page read is tried again and how long to wait first, and keeps a shared budget
 * for those waits. PageRetryWait chooses the wait, and reads Retry-After through RetryAfterWait
 * only for a busy answer. RetryBudget::Take then grants or refuses that wait under a mutex.
 */
#include "web/retry_policy.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

namespace roomdesk {

namespace {

// The value of the last header line of that name (letter case ignored) in a header text.
Text HeaderValue(std::string_view rawHeaders, std::string_view name) {
    Text value;
    const Text prefix = ToLower(name) + ":";
    for (const Text& line : SplitText(rawHeaders, "\r\n")) {
        // Names compare in lower case, and a later line of the name replaces an earlier one.
        if (ToLower(line.substr(0, prefix.size())) == prefix) {
            value = TrimText(line.substr(prefix.size()));
        }
    }
    return value;
}

}  // namespace

std::optional<std::chrono::milliseconds> RetryAfterWait(std::string_view value,
                                                        std::chrono::system_clock::time_point now) {
    const Text text = TrimText(value);
    if (text.empty()) return std::nullopt;
    if (text.find_first_not_of("0123456789") == Text::npos) {
        // Ten digits or more might not fit std::stol, so such a value counts as the longest wait,
        // which PageRetryWait caps at kMaxRetryWait.
        if (text.size() > 9) return std::chrono::milliseconds::max();
        return std::chrono::seconds(std::stol(text));
    }
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1) return std::nullopt;
    const auto wait = std::chrono::system_clock::from_time_t(when) - now;
    // A date that has already passed gives 0 rather than a negative wait.
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(wait),
                    std::chrono::milliseconds(0));
}

std::optional<std::chrono::milliseconds> PageRetryWait(const WebResponse& response,
                                                       int retriesDone) {
    if (retriesDone >= kMaxPageRetries) return std::nullopt;
    const bool busy = response.failureKind == WebFailure::kNone &&
                      (response.httpStatus == 429 || response.httpStatus == 503);
    const bool brokeBeforeAnswer =
        response.failureKind == WebFailure::kDropped && !response.httpStatus;
    if (!busy && !brokeBeforeAnswer) return std::nullopt;
    if (busy) {
        const std::optional<std::chrono::milliseconds> asked = RetryAfterWait(
            HeaderValue(response.rawHeaders, "Retry-After"), std::chrono::system_clock::now());
        // A busy answer without a readable Retry-After falls through to the doubling wait.
        if (asked) return std::min(*asked, kMaxRetryWait);
    }
    // retriesDone 0, 1 and 2 give 500, 1000 and 2000 ms; at 3 the first check has already given
    // none.
    return kFirstRetryWait * (1 << retriesDone);
}

bool RetryBudget::Take(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    // Checking and taking under one lock keeps two threads from both taking the last of the
    // budget. From 60000 ms left, a 10000 ms wait leaves 50000.
    if (wait > left_) return false;
    left_ -= wait;
    return true;
}

}  // namespace roomdesk
