// The window as the logic sees it: its controls by identity and the window-wide operations.
//
// Controls are found by their identities (control_id.h), those of the main window declared with
// its layout (form/main_window_layout.h): window.List(kRosterList). Each lookup takes only an
// identity of its own kind, so asking for a list with a button's identity does not compile. A name
// that the window does not have, or one that names a control of another kind, is a programming
// error: the lookup prints the name and aborts the process. Nothing is ever created by a lookup.
#pragma once

#include <functional>
#include <string_view>

#include "text/text_ops.h"
#include "toolkit/control_id.h"
#include "toolkit/controls.h"
#include "toolkit/worker.h"

namespace roomdesk {

class Window {
public:
    virtual ~Window() = default;

    virtual ListView& List(ListId id) = 0;
    virtual StatusBar& Status(StatusBarId id) = 0;
    virtual EditBox& Edit(EditBoxId id) = 0;
    virtual ComboBox& Combo(ComboBoxId id) = 0;
    virtual CheckBox& Check(CheckBoxId id) = 0;
    virtual PictureBox& Picture(PictureBoxId id) = 0;
    virtual Timer& Clock(TimerId id) = 0;
    virtual Control& Button(ButtonId id) = 0;

    // Runs `handler` on the window's thread when `item` is chosen from its popup menu.
    virtual void SetMenuHandler(MenuItemId item, std::function<void()> handler) = 0;
    // Runs `handler` on the window's thread each time the popup menu `menu` opens: after the
    // right-click that opens it has set its list's selection (a click on a row selects the row,
    // a click below the rows selects none), before any item can be chosen.
    virtual void SetMenuOpenHandler(MenuId menu, std::function<void()> handler) = 0;

    // A message box with the text, an OK button and the caption "信息："; returns when closed.
    virtual void ShowMessage(const Text& text) = 0;
    // On the window's thread, processes the pending events, if any, then returns; on any other
    // thread returns at once.
    virtual void Yield() = 0;
    // Returns after at least `ms` milliseconds; at once for 0 or less. On the window's thread the
    // window's events are processed meanwhile; on any other thread it is a plain pause.
    virtual void Wait(int ms) = 0;
    virtual bool OnWindowThread() const = 0;
    // Runs `task` on the window's thread and returns once it has run: at once when called there,
    // and from another thread as a control's operation is (window_calls.h), so not at all once
    // the window has begun to close. A window without an event queue (the headless one) runs it
    // on the calling thread, one task at a time.
    virtual void RunOnWindowThread(const std::function<void()>& task) = 0;
    // Starts a worker thread running `routine`. The window's shut-down asks it to stop (see
    // ThisWorkerStopToken) and joins it.
    virtual WorkerHandle StartThread(std::function<void()> routine) = 0;
};

// Asks the worker to stop and returns once it has ended, serving the window's events meanwhile
// (a worker may be waiting for the window's thread to take a change of a control); at once for
// an empty handle.
void StopAndJoin(Window& window, const WorkerHandle& worker);

// What a lookup does with a name that the window lacks or that names a control of another kind:
// prints both to standard error and aborts. `wanted` is the kind asked for ("list view", ...);
// `found` is the kind the name has, empty when the window has no control of that name.
[[noreturn]] void AbortOnControlLookup(std::string_view name, std::string_view wanted,
                                       std::string_view found);

}  // namespace roomdesk
