// When a page read is tried again: the site said it is busy (429, 503) or the connection broke
// before any byte of the answer came. A form is never sent twice.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

#include "web/web_request.h"

namespace roomdesk {

// Tries after the first, at most.
inline constexpr int kMaxPageRetries = 3;
// The longest wait before a try, whatever Retry-After asks for.
inline constexpr std::chrono::milliseconds kMaxRetryWait{10000};
// The wait before the first retry when the site names none; it doubles with each retry.
inline constexpr std::chrono::milliseconds kFirstRetryWait{500};

// The waiting that the page reads of one reading (a ranking update, a roster check) may spend on
// retries, in all. Without it a storm of busy answers asking for 10 s each held an update of 48
// pages for three minutes, and one of 5,000 pages for hours; with it such an update ends about a
// minute later than its pages would, the pages whose retries no longer fit failing as a busy page
// does once its retries are used up.
inline constexpr std::chrono::milliseconds kRetryWaitBudget{60000};

// The retry waits left to one reading, shared by its requests (WebRequestArgs::retryBudget), from
// any thread. A wait is taken whole when it is granted, so waits that overlap count each.
class RetryBudget {
public:
    explicit RetryBudget(std::chrono::milliseconds total = kRetryWaitBudget) : left_(total) {}

    // Takes `wait` from what is left and gives true when it fits; gives false, taking nothing,
    // when it does not: the site asked for a longer wait than the reading has left, so the
    // response stands rather than being asked for again early.
    bool Take(std::chrono::milliseconds wait);

private:
    std::mutex mutex_;
    std::chrono::milliseconds left_;
};

// The wait that a Retry-After value asks for: whole seconds, or an HTTP date (less the time
// `now`, 0 when it has passed); absent when the value is neither. Not capped.
std::optional<std::chrono::milliseconds> RetryAfterWait(std::string_view value,
                                                        std::chrono::system_clock::time_point now);

// The wait before trying a page read again after `response`, when `retriesDone` retries came
// before it; absent when the response stands: it is a complete answer other than 429 and 503, a
// failure after the answer began or of another kind than a broken connection, or the retries
// are used up. The site's Retry-After is followed up to kMaxRetryWait; otherwise the wait is
// kFirstRetryWait, doubled for each retry done.
std::optional<std::chrono::milliseconds> PageRetryWait(const WebResponse& response,
                                                       int retriesDone);

}  // namespace roomdesk
