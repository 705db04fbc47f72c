#include "win32/win32_desk.h"

#include "shell/room_features.h"

namespace roomdesk {

Win32Desk::Win32Desk(const ShellConfig& config)
    : window_(std::make_unique<Win32Window>()),
      // The skins are the Qt window's style sheets; this window keeps the system's colours.
      controller_(std::make_unique<MainController>(*window_, config, [](int) {})) {
    AddRoomFeatures(*controller_, *window_, config);
    window_->SetCloseHandler([this] { controller_->OnMainWindowDestroying(); });
    controller_->OnMainWindowCreated();
}

Win32Desk::~Win32Desk() { window_.reset(); }

}  // namespace roomdesk
