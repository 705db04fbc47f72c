// How any thread reaches a window's thread: the one rule for every control operation of every
// window over a native toolkit (Qt, Win32), with the queue that carries the calls.
//
// A call from the window's thread runs at once. A call from any other thread is queued for the
// window's thread and the caller blocks until it has run there, so a change has taken effect when
// the call returns. The queue and the answer are ours, under one mutex and one condition: the
// hand-over of the call's arguments and of its result is then plain to see for ThreadSanitizer,
// which cannot see the synchronisation inside a toolkit's own event queue. The wake-up that the
// window posts per call only wakes the window's thread; it carries nothing. Calls run in the
// order they were queued, one per wake-up, so calls queued behind one that opens an event loop (a
// message box) run inside that loop.
//
// Closing: once BeginClosing() has run, calls from other threads are refused: they return their
// fallback at once without touching a control. DrainPending() then refuses the calls queued
// before but not yet run, so that afterwards no thread waits for the window's thread, and the
// window may join its workers without a deadlock. Calls made on the window's thread itself still
// run, so the close handler can read the controls.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "toolkit/worker.h"

namespace roomdesk {

class ControlRegistry;

class WindowCalls {
public:
    // Binds to the calling thread, which runs the window's events. `wake` posts one wake-up to
    // that thread's event queue; it is called with the queue's lock held, so the wake-up exists
    // before the window's thread can look for the call. The object must outlive every call that
    // other threads make through it (the window joins its workers first).
    explicit WindowCalls(std::function<void()> wake);
    WindowCalls(const WindowCalls&) = delete;
    WindowCalls& operator=(const WindowCalls&) = delete;

    bool OnThread() const { return std::this_thread::get_id() == owner_; }

    // Runs `task` on the window's thread and gives its result; gives `fallback` when the call is
    // refused because the window is closing.
    template <class F, class R>
    R Run(F&& task, R fallback) {
        std::optional<R> result;
        if (!Dispatch([&] { result.emplace(task()); })) return fallback;
        return std::move(*result);
    }
    // The same with a value-initialised fallback (the empty text, 0, false), or for a task that
    // gives nothing.
    template <class F>
    auto Run(F&& task) {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            Dispatch(task);
        } else {
            return Run(std::forward<F>(task), R{});
        }
    }

    // On the window's thread, for one event that may be a wake-up: `isWakeUp` is asked under the
    // queue's lock (an event made on another thread is read only there); when it says no, gives
    // false. Otherwise runs the call queued first, if any, and gives true.
    bool RunFirstQueued(const std::function<bool()>& isWakeUp);

    void BeginClosing();
    // On the window's thread, after BeginClosing(): answers every call still queued (each is
    // refused).
    void DrainPending();
    // How many calls of other threads are running on the window's thread right now. More than 0
    // means that the caller sits in an event loop that such a call opened (its message box), and
    // the worker that made it cannot end before that loop does.
    int RunningForeignCalls() const { return runningForeign_; }

private:
    // A call of another thread, queued for the window's thread; it lives on the caller's stack
    // until it is answered.
    struct Queued {
        const std::function<void()>& call;
        bool answered = false;
        bool ran = false;
    };

    // Runs `call` as the class comment says; false when it was refused.
    bool Dispatch(const std::function<void()>& call);
    // Under mutex_: tells the caller of `queued` that it is done.
    void Answer(Queued& queued, bool ran);

    const std::thread::id owner_;
    const std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Queued*> queue_;  // guarded by mutex_
    bool closing_ = false;       // guarded by mutex_
    int runningForeign_ = 0;     // window's thread only
};

// The close of a window over a native toolkit, on its thread, in this order: calls of other
// threads refused and those queued answered, the timers stopped, every transfer aborted and every
// worker asked to stop, `closeHandler` run (once; it may still read the controls), then the
// workers given their grace, with `steps.serve` taking the window's events but no input, and
// joined.
// The join is left to the pool's end while a call of a worker holds the window's thread in an
// event loop of its own (its message box): that worker cannot end before the loop does.
void CloseWindow(WindowCalls& calls, const ControlRegistry& controls, WorkerPool& workers,
                 std::function<void()>& closeHandler, const StopSteps& steps);

}  // namespace roomdesk
