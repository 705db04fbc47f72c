/*
 * Builds the Qt window and the controller bound to it, adds the room features, and sends window
 * closing to the controller.
 */
#include "app/desk.h"

#include "shell/room_features.h"
#include "skin/skin.h"

namespace roomdesk {

Desk::Desk(const ShellConfig& config)
    : window_(std::make_unique<QtWindow>()),
      controller_(std::make_unique<MainController>(*window_, config, skin::ApplySkin)) {
    AddRoomFeatures(*controller_, *window_, config);
    window_->SetCloseHandler([this] { controller_->OnMainWindowDestroying(); });
    controller_->OnMainWindowCreated();
}

// The window is destroyed first, while controller_ still exists.
Desk::~Desk() { window_.reset(); }

}  // namespace roomdesk
