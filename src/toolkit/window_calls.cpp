/*
 * Carries calls from other threads to the window's thread. Dispatch queues a pointer to a record
 * on the caller's stack and blocks until RunFirstQueued runs the call and answers, or until
 * closing refuses it. CloseWindow puts the shut-down steps in order.
 */
#include "toolkit/window_calls.h"

#include "toolkit/control_registry.h"

namespace roomdesk {

WindowCalls::WindowCalls(std::function<void()> wake)
    : owner_(std::this_thread::get_id()), wake_(std::move(wake)) {}

bool WindowCalls::Dispatch(const std::function<void()>& call) {
    if (OnThread()) {
        call();
        return true;
    }
    Queued queued{call};
    std::unique_lock lock(mutex_);
    // This is checked under the same lock as the push, so no call is queued after DrainPending has
    // emptied the queue.
    if (closing_) return false;
    queue_.push_back(&queued);
    wake_();
    // The record stays valid because this frame cannot return until answered is set under the
    // lock.
    answered_.wait(lock, [&] { return queued.answered; });
    return queued.ran;
}

bool WindowCalls::RunFirstQueued(const std::function<bool()>& isWakeUp) {
    Queued* queued = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!isWakeUp()) return false;
        if (queue_.empty()) return true;  // refused by DrainPending already
        queued = queue_.front();
        queue_.pop_front();
        if (closing_) {
            Answer(*queued, false);
            return true;
        }
    }
    // The call runs without the lock so it may open an event loop. The count lets CloseWindow see
    // that a worker's call is holding the window's thread.
    ++runningForeign_;
    queued->call();
    --runningForeign_;
    std::lock_guard lock(mutex_);
    Answer(*queued, true);
    return true;
}

void WindowCalls::Answer(Queued& queued, bool ran) {
    queued.answered = true;
    queued.ran = ran;
    answered_.notify_all();
}

void WindowCalls::BeginClosing() {
    std::lock_guard lock(mutex_);
    closing_ = true;
}

void WindowCalls::DrainPending() {
    std::lock_guard lock(mutex_);
    for (Queued* queued : queue_) Answer(*queued, false);
    queue_.clear();
}

void CloseWindow(WindowCalls& calls, const ControlRegistry& controls, WorkerPool& workers,
                 std::function<void()>& closeHandler, const StopSteps& steps) {
    calls.BeginClosing();
    calls.DrainPending();
    controls.StopTimers();
    workers.BeginStop(steps);
    if (closeHandler) {
        const std::function<void()> handler = std::move(closeHandler);
        handler();
    }
    // Otherwise the join is left to the pool's destructor, because the worker whose call is
    // running cannot end while that call's event loop is open.
    if (calls.RunningForeignCalls() == 0) workers.FinishStop(steps);
}

}  // namespace roomdesk
