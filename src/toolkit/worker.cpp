/*
 * Runs worker threads that each share a WorkerState with their handles. The state's done flag and
 * condition tell when the routine has returned, its stop source carries stop requests, and its id
 * lets Join detect a call from the worker itself. A thread-local pointer exposes the running
 * worker's stop token. WorkerPool owns the threads, joins finished ones on Start, and stops in
 * stages: request a stop, wait within kWorkerGrace while serving the window, then join.
 */
#include "toolkit/worker.h"

#include <algorithm>
#include <condition_variable>

namespace roomdesk {

namespace detail {

struct WorkerState {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread::id id;
    std::stop_source stop;
};

}  // namespace detail

namespace {

// The token of the worker running on this thread, kept in the worker's own frame. A plain pointer
// leaves the thread nothing to destroy at its end.
thread_local const std::stop_token* currentStopToken = nullptr;

// Waits until `anyRunning` is false or kWorkerGrace has passed, serving the window meanwhile.
template <class AnyRunning>
bool AwaitWithinGrace(const AnyRunning& anyRunning, const ServeWhileStopping& serve) {
    const auto deadline = std::chrono::steady_clock::now() + kWorkerGrace;
    while (anyRunning()) {
        // Gives false once the grace has passed with a worker still running; FinishStop joins
        // afterwards whatever this gives.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        serve(kWorkerPoll);
    }
    return true;
}

}  // namespace

bool StopWithinGrace(const std::vector<WorkerHandle>& workers, const StopSteps& steps) {
    // Stop requests go out before transfers are aborted, so a worker woken by the abort already
    // sees its token stopped.
    for (const WorkerHandle& worker : workers) worker.RequestStop();
    steps.abortTransfers();
    return AwaitWithinGrace(
        [&] {
            return std::any_of(workers.begin(), workers.end(),
                               [](const WorkerHandle& worker) { return worker.Running(); });
        },
        steps.serve);
}

bool WorkerHandle::Running() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->done;
}

void WorkerHandle::RequestStop() const {
    if (state_) state_->stop.request_stop();
}

void WorkerHandle::Join() const {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    // A worker joining its own handle returns at once, rather than waiting for a done flag that
    // only it can set.
    if (state_->id == std::this_thread::get_id()) return;
    state_->ended.wait(lock, [this] { return state_->done; });
}

std::stop_token ThisWorkerStopToken() {
    // Off a worker thread the token is empty, so no stop can ever be requested through it.
    return currentStopToken != nullptr ? *currentStopToken : std::stop_token();
}

void SleepThisWorkerUntil(std::chrono::steady_clock::time_point deadline) {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // The predicate is always false, so this returns only at the deadline or on a stop request.
    // With an empty token it is a plain sleep.
    std::condition_variable_any().wait_until(lock, ThisWorkerStopToken(), deadline,
                                             [] { return false; });
}

WorkerPool::~WorkerPool() { StopAll(); }

WorkerHandle WorkerPool::Start(std::function<void()> routine) {
    std::lock_guard lock(mutex_);
    // Once a stop has begun no thread starts, and the caller gets an empty handle whose operations
    // do nothing.
    if (stopping_) return {};
    // Threads whose routine has returned end right after; joining them here is quick.
    auto isFinished = [](const Entry& entry) {
        std::lock_guard stateLock(entry.state->mutex);
        return entry.state->done;
    };
    // Running workers stay in order at the front, and the finished ones behind them are joined and
    // erased.
    auto firstFinished = std::stable_partition(workers_.begin(), workers_.end(),
                                               [&](const Entry& e) { return !isFinished(e); });
    for (auto it = firstFinished; it != workers_.end(); ++it) it->thread.join();
    workers_.erase(firstFinished, workers_.end());

    auto state = std::make_shared<detail::WorkerState>();
    // The id is written under the state's lock, so a Join from the routine itself sees it.
    std::unique_lock stateLock(state->mutex);
    std::thread thread([state, routine = std::move(routine)] {
        const std::stop_token token = state->stop.get_token();
        // Points at the lambda's local token and is cleared before done is set, so it never
        // dangles once the routine returns.
        currentStopToken = &token;
        routine();
        currentStopToken = nullptr;
        std::lock_guard doneLock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
    state->id = thread.get_id();
    stateLock.unlock();
    workers_.push_back({std::move(thread), state});
    return WorkerHandle(std::move(state));
}

bool WorkerPool::AnyRunning() const {
    std::lock_guard lock(mutex_);
    return std::any_of(workers_.begin(), workers_.end(), [](const Entry& entry) {
        std::lock_guard stateLock(entry.state->mutex);
        return !entry.state->done;
    });
}

void WorkerPool::RequestStopAll() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const Entry& entry : workers_) entry.state->stop.request_stop();
}

void WorkerPool::BeginStop(const StopSteps& steps) {
    steps.abortTransfers();
    RequestStopAll();
}

void WorkerPool::FinishStop(const StopSteps& steps) {
    BeginStop(steps);
    AwaitWithinGrace([this] { return AnyRunning(); }, steps.serve);
    StopAll();
}

void WorkerPool::StopAll() {
    RequestStopAll();
    std::vector<Entry> workers;
    {
        std::lock_guard lock(mutex_);
        // The threads are swapped out under the lock and joined without it, so an ending worker
        // that calls AnyRunning or Start cannot block on mutex_.
        workers.swap(workers_);
    }
    for (Entry& entry : workers) {
        if (entry.thread.get_id() == std::this_thread::get_id()) {
            entry.thread.detach();  // a worker that stops the pool cannot join itself
        } else {
            entry.thread.join();
        }
    }
}

}  // namespace roomdesk
