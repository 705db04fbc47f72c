// How any thread reaches the Qt window: the one rule of every window (toolkit/window_calls.h),
// woken through an event posted to an object of the window's thread, and the waits.
#pragma once

#include <QObject>

#include "toolkit/window_calls.h"

namespace roomdesk {

class WindowThread final : public WindowCalls {
public:
    // Binds to the calling thread, which runs the window's events.
    WindowThread();

    // On the window's thread: processes the pending events, if any. Elsewhere: nothing.
    void Yield();
    // Returns after at least `ms` milliseconds, at once for 0 or less. On the window's thread the
    // events are processed meanwhile; on any other thread it is a pause, which a worker's stop
    // request cuts short.
    void Wait(int ms);

private:
    // Receives the wake-up events on the window's thread.
    class Anchor final : public QObject {
    public:
        explicit Anchor(WindowThread& owner) : owner_(owner) {}
        bool event(QEvent* event) override;

    private:
        WindowThread& owner_;
    };

    Anchor anchor_;  // lives on the window's thread
};

}  // namespace roomdesk
