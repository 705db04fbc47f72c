// The main window's logic: the start-up steps of its created event, the wiring of its events to
// their handlers, and the steps of its close. The window itself (Qt, or in memory in tests)
// calls the two events. The controller owns the features, whose workers may run until the window
// has joined them, and the room's state that they publish to: destroy the controller after the
// window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "room/room_state.h"
#include "shell/feature.h"
#include "shell/shell_config.h"
#include "toolkit/window.h"

namespace roomdesk {

class MainController {
public:
    // `applySkin`(n) dresses the window in skin n (1 to 58); any other n applies no skin.
    MainController(Window& window, ShellConfig config, std::function<void(int)> applySkin);
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // Adds the rankings, the administrators, ...: their handlers are installed by the created
    // event (at once if it has run), their workers stopped at close.
    void AddFeature(std::unique_ptr<Feature> feature);

    // The window's created event, before it takes input, in this order: the account and the
    // password from the settings file (the boxes' texts as defaults), a captcha picture (waiting
    // for the site; a failure shows nothing), skin 17, "1分钟" in kIntervalBox and "当天排名" in
    // kPeriodBox, kRefreshTimer stopped, kRankStatusBar hidden. Then the handlers: a left press on
    // kCaptchaBox fetches a new captcha, kLoginButton logs in (the nickname of a login the site
    // accepted becomes the room's account), kSkinButton applies the skin chosen in kSkinBox, and
    // every feature's.
    void OnMainWindowCreated();

    // The window is about to go: writes the account, the password and the item values of the
    // items selected in kIntervalBox and kPeriodBox (-1 for none) to the settings file, reporting
    // nothing when a write fails; then asks every worker of the features to stop, aborts every
    // transfer so that they end quickly, and waits for them, three seconds at most, serving the
    // window's events meanwhile. Ending the process is the caller's.
    void OnMainWindowDestroying();

    // What the features finished: every ranking and roster check of the window is published here.
    RoomState& Room() { return room_; }

private:
    void InstallHandlers();
    void OnSkinButton();
    void StopWorkers();

    Window& window_;
    const ShellConfig config_;
    const std::function<void(int)> applySkin_;
    RoomState room_;  // before the features, whose workers publish to it
    std::vector<std::unique_ptr<Feature>> features_;
    bool created_ = false;
};

}  // namespace roomdesk
