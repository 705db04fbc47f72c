// A stop signal closes the window through its close steps, as the close box does.
#include "app/stop_signals.h"

#include <QtTest>
#include <csignal>

#include "app/qt_window.h"

namespace roomdesk {

class StopSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void eachStopSignalClosesTheWindowOnce();
};

void StopSignalsTest::eachStopSignalClosesTheWindowOnce() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QtWindow window;
        int closes = 0;
        window.SetCloseHandler([&] { ++closes; });
        window.Show();
        {
            const StopSignals stop(window.Frame());
            std::raise(signal);
            QTRY_VERIFY(window.Closed());
        }
        QVERIFY(!window.Frame().isVisible());
        QCOMPARE(closes, 1);
    }
}

}  // namespace roomdesk

QTEST_MAIN(roomdesk::StopSignalsTest)
#include "stop_signals_test.moc"
