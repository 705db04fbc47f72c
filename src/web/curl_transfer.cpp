#include "web/curl_transfer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "web/curl_handles.h"
#include "web/web_session.h"

namespace roomdesk {

namespace {

// Longest wait for network activity between two looks at the abort switch and the stop token.
constexpr int kAbortCheckMs = 100;

CURLM* ThreadMulti() {
    thread_local MultiHandle multi(curl_multi_init());
    return multi.get();
}

// Adds an easy handle to a multi handle for the life of the scope.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy)
        : multi_(multi), easy_(easy), ok_(curl_multi_add_handle(multi, easy) == CURLM_OK) {}
    ~Attached() {
        if (ok_) curl_multi_remove_handle(multi_, easy_);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    bool ok() const { return ok_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool ok_;
};

bool Ended(const std::stop_token& stop) { return TransfersAborted() || stop.stop_requested(); }

}  // namespace

CURLcode PerformTransfer(CURL* easy, const std::stop_token& stop) {
    CURLM* multi = ThreadMulti();
    if (multi == nullptr) return CURLE_OUT_OF_MEMORY;
    const Attached attached(multi, easy);
    if (!attached.ok()) return CURLE_FAILED_INIT;
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                return message->data.result;
            }
        }
        if (Ended(stop)) return CURLE_ABORTED_BY_CALLBACK;
        if (curl_multi_poll(multi, nullptr, 0, kAbortCheckMs, nullptr) != CURLM_OK) {
            return CURLE_FAILED_INIT;
        }
    }
}

void PerformTransfers(std::size_t count, int maxInFlight, std::size_t lookAhead,
                      const std::stop_token& stop, const std::function<CURL*(std::size_t)>& start,
                      const std::function<TransferAgain(std::size_t, CURLcode)>& done) {
    using Clock = std::chrono::steady_clock;
    CURLM* multi = ThreadMulti();
    if (multi == nullptr) return;
    const std::size_t limit = static_cast<std::size_t>(std::max(maxInFlight, 1));
    const std::size_t window = std::max(lookAhead, limit);
    std::map<CURL*, std::pair<std::size_t, std::unique_ptr<Attached>>> inFlight;
    std::multimap<Clock::time_point, std::size_t> again;  // transfers to start anew, by time
    std::vector<bool> ended(count, false);
    std::size_t oldest = 0;  // the first transfer that has not ended
    const auto end = [&](std::size_t index) {
        ended[index] = true;
        while (oldest < count && ended[oldest]) ++oldest;
    };
    // A transfer's end as `done` takes it: over, or to be started again at the time it gives.
    const auto finish = [&](std::size_t index, CURLcode result) {
        if (const TransferAgain when = done(index, result)) {
            again.emplace(*when, index);
        } else {
            end(index);
        }
    };
    std::size_t next = 0;
    // The next transfer due to start, if any: one to start again whose time has come first (it
    // lies behind every new one), then a new one within the window past the oldest unfinished.
    auto nextDue = [&]() -> std::optional<std::size_t> {
        if (!again.empty() && again.begin()->first <= Clock::now()) {
            const std::size_t index = again.begin()->second;
            again.erase(again.begin());
            return index;
        }
        if (next < count && next < oldest + window) return next++;
        return std::nullopt;
    };
    while (!Ended(stop)) {
        while (inFlight.size() < limit && !Ended(stop)) {
            const std::optional<std::size_t> due = nextDue();
            if (!due) break;
            const std::size_t index = *due;
            CURL* easy = start(index);
            if (easy == nullptr) {
                end(index);
                continue;
            }
            auto attached = std::make_unique<Attached>(multi, easy);
            if (!attached->ok()) {
                attached.reset();
                finish(index, CURLE_FAILED_INIT);
                continue;
            }
            inFlight.emplace(easy, std::pair(index, std::move(attached)));
        }
        if (inFlight.empty() && again.empty()) return;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) return;
        int queued = 0;
        bool room = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            auto it = inFlight.find(message->easy_handle);
            if (message->msg != CURLMSG_DONE || it == inFlight.end()) continue;
            const CURLcode result = message->data.result;
            auto [index, attached] = std::move(it->second);
            inFlight.erase(it);
            attached.reset();  // detached before its exchange goes
            finish(index, result);
            if (Ended(stop)) return;
            room = true;
        }
        // A transfer that ended leaves room for the next one, which starts before any wait.
        if (room) continue;
        int waitMs = kAbortCheckMs;
        if (!again.empty()) {
            const auto untilDue =
                std::chrono::ceil<std::chrono::milliseconds>(again.begin()->first - Clock::now());
            waitMs = static_cast<int>(std::clamp<std::int64_t>(untilDue.count(), 0, waitMs));
        }
        if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK) return;
    }
}

}  // namespace roomdesk
