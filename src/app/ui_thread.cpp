#include "app/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "toolkit/worker.h"

namespace roomdesk {

namespace {

// The event that wakes the window's thread for one queued call.
constexpr QEvent::Type kRunQueued = QEvent::User;

}  // namespace

WindowThread::WindowThread()
    : WindowCalls([this] {
          // An event posted per call; it only wakes the window's thread.
          QCoreApplication::postEvent(&anchor_, new QEvent(kRunQueued));
      }),
      anchor_(*this) {}

bool WindowThread::Anchor::event(QEvent* event) {
    // The event was made on the posting thread: its type is read under the queue's lock, which
    // shows that hand-over to ThreadSanitizer.
    return owner_.RunFirstQueued([event] { return event->type() == kRunQueued; }) ||
           QObject::event(event);
}

void WindowThread::Yield() {
    if (OnThread()) QCoreApplication::processEvents();
}

void WindowThread::Wait(int ms) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!OnThread()) return SleepThisWorkerUntil(deadline);
    // The timer only wakes the wait at the deadline; it is restarted with the time left, since
    // its own clock may fire a moment before the steady clock has reached the deadline.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        wake.start(static_cast<int>(left.count()));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace roomdesk
