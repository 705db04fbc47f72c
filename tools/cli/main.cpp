// roomdesk-cli: the room owner's desk on the command line (see src/cli/cli_app.h).
#include <vector>

#include "cli/cli_app.h"
#include "settings/settings_path.h"
#include "web/web_session.h"

int main(int argc, char** argv) {
    roomdesk::InitWeb();
    roomdesk::cli::TerminalConsole console;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return roomdesk::cli::RunCli(args, console, roomdesk::SettingsPath());
}
