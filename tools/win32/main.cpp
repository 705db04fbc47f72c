// roomdesk for Windows: the room owner's desk in a Win32 window, with the site, the time-outs and
// the proxy that the settings file names. Nothing is read from the command line or the
// environment.
#include "process/crash_dumps.h"
#include "shell/shell_config.h"
#include "shell/web_config.h"
#include "web/web_session.h"
#include "win32/win32_desk.h"
#include "win32/windows_api.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    roomdesk::DisableCrashDumps();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                        ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    roomdesk::InitWeb();
    const roomdesk::ShellConfig config = roomdesk::DefaultShellConfig();
    roomdesk::SetWebSettings(config.web);
    roomdesk::Win32Desk desk(config);
    desk.Window().Show();
    desk.Window().RunMessageLoop();
    return 0;
}
