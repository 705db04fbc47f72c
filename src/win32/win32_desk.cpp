/*
 * Builds the window, then the controller over it, with a callback that applies a skin number; the
 * room's features are added, the close handler reaches the controller, then the created event
 * runs.
 */
#include "win32/win32_desk.h"

#include "shell/room_features.h"

namespace roomdesk {

Win32Desk::Win32Desk(const ShellConfig& config)
    : window_(std::make_unique<Win32Window>()),
      controller_(std::make_unique<MainController>(*window_, config,
                                                   [this](int n) { window_->ApplySkin(n); })) {
    AddRoomFeatures(*controller_, *window_, config);
    window_->SetCloseHandler([this] { controller_->OnMainWindowDestroying(); });
    controller_->OnMainWindowCreated();
}

// Resetting the window first destroys it while the controller is still alive; by member order the
// controller would otherwise go first.
Win32Desk::~Win32Desk() { window_.reset(); }

}  // namespace roomdesk
