#include "web/curl_transfer.h"

#include <algorithm>
#include <map>
#include <memory>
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
                      const std::function<void(std::size_t, CURLcode)>& done) {
    CURLM* multi = ThreadMulti();
    if (multi == nullptr) return;
    const std::size_t limit = static_cast<std::size_t>(std::max(maxInFlight, 1));
    const std::size_t window = std::max(lookAhead, limit);
    std::map<CURL*, std::pair<std::size_t, std::unique_ptr<Attached>>> inFlight;
    std::vector<bool> ended(count, false);
    std::size_t oldest = 0;  // the first transfer that has not ended
    const auto end = [&](std::size_t index) {
        ended[index] = true;
        while (oldest < count && ended[oldest]) ++oldest;
    };
    std::size_t next = 0;
    while (!Ended(stop)) {
        while (inFlight.size() < limit && next < count && next < oldest + window && !Ended(stop)) {
            const std::size_t index = next++;
            CURL* easy = start(index);
            if (easy == nullptr) {
                end(index);
                continue;
            }
            auto attached = std::make_unique<Attached>(multi, easy);
            if (!attached->ok()) {
                end(index);
                done(index, CURLE_FAILED_INIT);
                continue;
            }
            inFlight.emplace(easy, std::pair(index, std::move(attached)));
        }
        if (inFlight.empty()) return;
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
            end(index);
            done(index, result);
            if (Ended(stop)) return;
            room = true;
        }
        // A transfer that ended leaves room for the next one, which starts before any wait.
        if (room) continue;
        if (curl_multi_poll(multi, nullptr, 0, kAbortCheckMs, nullptr) != CURLM_OK) return;
    }
}

}  // namespace roomdesk
