/*
 * Carries a stop signal into the Qt event loop over a socket pair. The handler writes one byte to
 * one end; a notifier on the other end fires on the window's thread, reads every waiting byte and
 * closes the window. The ends live at file scope because a signal handler cannot reach an object.
 */
#include "app/stop_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

namespace roomdesk {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler's end and the window's end of the pair that carries a signal to the event loop.
int signalEnd = -1;
int loopEnd = -1;

// Async-signal-safe: only a write.
void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalEnd, &byte, 1);
}

}  // namespace

StopSignals::StopSignals(QWidget& window) : window_(window) {
    int ends[2];
    // If the pair cannot be made, notifier_ stays null. No handler is installed and the destructor
    // does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
    signalEnd = ends[0];
    loopEnd = ends[1];
    notifier_ = new QSocketNotifier(loopEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // The socket is non-blocking, so the loop ends once the socket is drained. Several signals
        // in a burst lead to one close.
        while (::read(loopEnd, bytes, sizeof bytes) > 0) {
        }
        window_.close();
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
    if (notifier_ == nullptr) return;
    // The default actions come back before the ends are closed, so the handler never writes to a
    // closed descriptor.
    for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(signalEnd);
    ::close(loopEnd);
    signalEnd = loopEnd = -1;
}

}  // namespace roomdesk
