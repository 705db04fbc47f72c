// The program's Win32 window with its logic, wired as the Qt program's desk (app/desk.h): the
// window, and the controller with the room's features, whose close handler writes the settings.
// The program and the window's tests start it this way.
#pragma once

#include <memory>

#include "shell/main_controller.h"
#include "shell/shell_config.h"
#include "win32/win32_window.h"

namespace roomdesk {

class Win32Desk {
public:
    // Builds the window and runs its created event (the settings read, a captcha fetched, every
    // handler installed); the window is not shown yet.
    explicit Win32Desk(const ShellConfig& config);
    // Closes the window if it is open and joins its workers before the controller goes.
    ~Win32Desk();
    Win32Desk(const Win32Desk&) = delete;
    Win32Desk& operator=(const Win32Desk&) = delete;

    Win32Window& Window() { return *window_; }

private:
    std::unique_ptr<Win32Window> window_;
    std::unique_ptr<MainController> controller_;
};

}  // namespace roomdesk
