// Runs one prepared easy handle to its end on the calling thread.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>

namespace roomdesk {

// Performs the transfer of `easy` and gives its result. The transfer runs in a
// multi handle that belongs to the calling thread, so connections left open by
// one request of a thread serve its later requests; no connection is ever used
// by two threads. Ends with CURLE_ABORTED_BY_CALLBACK soon after
// AbortAllTransfers() or a stop request on `stop`.
CURLcode PerformTransfer(CURL* easy, const std::stop_token& stop);

// When `done` wants a transfer run again: the time to start it anew; nothing when it is over.
using TransferAgain = std::optional<std::chrono::steady_clock::time_point>;

// Performs `count` transfers in the calling thread's multi handle, at most `maxInFlight` (at
// least 1) at once, started in index order and none `lookAhead` (at least `maxInFlight`) or more
// places past the oldest transfer that has not ended: `start(i)` gives the prepared handle of
// transfer i, or null for one that cannot run (it is skipped), and `done(i, result)` is called as
// each transfer ends, in the order they end; the handle is detached before. A transfer whose
// `done` gives a time has not ended: it is started again (`start(i)` once more) when that time has
// come, before any transfer not yet started. Ends at once, without further calls, after
// AbortAllTransfers() or a stop request on `stop`.
void PerformTransfers(std::size_t count, int maxInFlight, std::size_t lookAhead,
                      const std::stop_token& stop, const std::function<CURL*(std::size_t)>& start,
                      const std::function<TransferAgain(std::size_t, CURLcode)>& done);

}  // namespace roomdesk
