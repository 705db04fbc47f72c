// roomdesk: the room owner's desk for a live-streaming site. One window; nothing is read from the
// command line; the environment gives only the proxy, when the settings file names none. A stop
// signal closes the window as its close box does.
#include <QApplication>
#include <iostream>

#include "app/desk.h"
#include "app/stop_signals.h"
#include "process/crash_dumps.h"
#include "web/web_session.h"

int main(int argc, char** argv) {
    roomdesk::DisableCrashDumps();
    roomdesk::InitWeb();
    QApplication app(argc, argv);
    const roomdesk::ShellConfig config = roomdesk::DefaultShellConfig();
    // The window shows nothing of it: it starts with its defaults and saves nothing.
    if (!config.files.unusable.empty()) std::cerr << "roomdesk: " << config.files.unusable << '\n';
    roomdesk::SetWebSettings(config.web);
    roomdesk::Desk desk(config);
    desk.Window().Show();
    const roomdesk::StopSignals stopSignals(desk.Window().Frame());
    app.exec();
    return 0;
}
