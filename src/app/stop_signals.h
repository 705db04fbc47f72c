// The process asked to stop (SIGTERM when the session ends or a service manager stops it,
// SIGINT, SIGHUP) closes the window as the owner's click on its close box would: the close
// steps run, the settings are written, and the program ends with code 0.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace roomdesk {

class StopSignals final : public QObject {
public:
    // From now on each of the signals closes `window` on the window's thread. One at a time.
    explicit StopSignals(QWidget& window);
    // The signals' default actions are back.
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace roomdesk
