// How any thread reaches the window: the one rule for every control operation, and the waits.
//
// A call from the window's thread runs at once. A call from any other thread is queued for the
// window's thread and the caller blocks until it has run there, so a change has taken effect when
// the call returns. The queue and the answer are ours, under one mutex and one condition: the
// hand-over of the call's arguments and of its result is then plain to see for ThreadSanitizer,
// which cannot see the synchronisation inside Qt (a blocking queued connection waits on a futex
// of libQt6Core). An event posted per call only wakes the window's thread; it carries nothing.
// Calls run in the order they were queued, one per event, so calls queued behind one that opens
// an event loop (a message box) run inside that loop.
//
// Closing: once BeginClosing() has run, calls from other threads are refused: they return their
// fallback at once without touching a widget. DrainPending() then refuses the calls queued before
// but not yet run, so that afterwards no thread waits for the window's thread, and the window may
// join its workers without a deadlock. Calls made on the window's thread itself still run, so the
// close handler can read the controls.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace roomdesk {

class WindowThread {
public:
    // Binds to the calling thread, which runs the window's events. It must outlive every call
    // that other threads make through it (the window joins its workers first).
    WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    bool OnThread() const;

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

    void BeginClosing();
    // On the window's thread, after BeginClosing(): answers every call still queued (each is
    // refused).
    void DrainPending();
    // How many calls of other threads are running on the window's thread right now. More than 0
    // means that the caller sits in an event loop that such a call opened (its message box), and
    // the worker that made it cannot end before that loop does.
    int RunningForeignCalls() const { return runningForeign_; }

    // On the window's thread: processes the pending events, if any. Elsewhere: nothing.
    void Yield();
    // Returns after at least `ms` milliseconds, at once for 0 or less. On the window's thread the
    // events are processed meanwhile; on any other thread it is a pause, which a worker's stop
    // request cuts short.
    void Wait(int ms);

private:
    // A call of another thread, queued for the window's thread; it lives on the caller's stack
    // until it is answered.
    struct Queued {
        const std::function<void()>& call;
        bool answered = false;
        bool ran = false;
    };
    // Receives the wake-up events on the window's thread.
    class Anchor final : public QObject {
    public:
        explicit Anchor(WindowThread& owner) : owner_(owner) {}
        bool event(QEvent* event) override;

    private:
        WindowThread& owner_;
    };

    // Runs `call` as the class comment says; false when it was refused.
    bool Dispatch(const std::function<void()>& call);
    // On the window's thread, for each event of the anchor: false when it is no wake-up;
    // otherwise runs the call queued first, if any, and gives true.
    bool RunFirstQueued(const QEvent& event);
    // Under mutex_: tells the caller of `queued` that it is done.
    void Answer(Queued& queued, bool ran);

    Anchor anchor_;  // lives on the window's thread
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Queued*> queue_;  // guarded by mutex_
    bool closing_ = false;       // guarded by mutex_
    int runningForeign_ = 0;     // window's thread only
};

}  // namespace roomdesk
