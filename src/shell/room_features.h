// The room's features of the main window: the rankings (updates, finish buttons, timed refresh)
// and the administrators (grants, roster check, removal), whose every grant and removal goes to
// the audit trail beside the settings file. Both publish what they finish to the controller's
// RoomState.
#pragma once

#include "shell/main_controller.h"
#include "shell/shell_config.h"
#include "toolkit/window.h"

namespace roomdesk {

// Adds both to `controller`, their requests going to the configuration's site, with up to its
// pagesInFlight pages of an update or a roster check asked for at once. Every ranking that
// replaces a shown list and every roster check that ends with a roster is published to the
// controller's Room(), on the window's thread.
void AddRoomFeatures(MainController& controller, Window& window, const ShellConfig& config);

}  // namespace roomdesk
