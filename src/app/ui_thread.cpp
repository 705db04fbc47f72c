#include "app/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "toolkit/worker.h"

namespace roomdesk {

namespace {

// The event that wakes the window's thread for one queued call.
constexpr QEvent::Type kRunQueued = QEvent::User;

}  // namespace

WindowThread::WindowThread() : anchor_(*this) {}

bool WindowThread::OnThread() const { return QThread::currentThread() == anchor_.thread(); }

bool WindowThread::Dispatch(const std::function<void()>& call) {
    if (OnThread()) {
        call();
        return true;
    }
    Queued queued{call};
    std::unique_lock lock(mutex_);
    if (closing_) return false;
    queue_.push_back(&queued);
    // Posted under the lock, so the event is made before the window's thread can take the lock
    // to read it.
    QCoreApplication::postEvent(&anchor_, new QEvent(kRunQueued));
    answered_.wait(lock, [&] { return queued.answered; });
    return queued.ran;
}

bool WindowThread::Anchor::event(QEvent* event) {
    return owner_.RunFirstQueued(*event) || QObject::event(event);
}

bool WindowThread::RunFirstQueued(const QEvent& event) {
    Queued* queued = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Read under the lock: the event was made on the posting thread, and only our lock shows
        // that hand-over to ThreadSanitizer.
        if (event.type() != kRunQueued) return false;
        if (queue_.empty()) return true;  // refused by DrainPending already
        queued = queue_.front();
        queue_.pop_front();
        if (closing_) {
            Answer(*queued, false);
            return true;
        }
    }
    ++runningForeign_;
    queued->call();
    --runningForeign_;
    std::lock_guard lock(mutex_);
    Answer(*queued, true);
    return true;
}

void WindowThread::Answer(Queued& queued, bool ran) {
    queued.answered = true;
    queued.ran = ran;
    answered_.notify_all();
}

void WindowThread::BeginClosing() {
    std::lock_guard lock(mutex_);
    closing_ = true;
}

void WindowThread::DrainPending() {
    std::lock_guard lock(mutex_);
    for (Queued* queued : queue_) Answer(*queued, false);
    queue_.clear();
}

void WindowThread::Yield() {
    if (OnThread()) QCoreApplication::processEvents();
}

void WindowThread::Wait(int ms) {
    if (ms <= 0) return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!OnThread()) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait_until(lock, ThisWorkerStopToken(), deadline,
                                                 [] { return false; });
        return;
    }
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
