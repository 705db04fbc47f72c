// The Qt main window: the toolkit's Window over Qt widgets, built from a WindowLayout (the main
// window's by default). Every control of the layout is a real widget named after the control,
// except the off-view list views, which are list stores (ListStore) that the logic uses
// as the store of an update. Every operation may be called from any thread (ui_thread.h).
//
// Closing. When the user closes the window (or it is destroyed without having been closed), on
// the window's thread, in this order:
//  1. the window takes no more input (it still paints): no click or key reaches a handler;
//     calls from other threads are refused from now on, and those already queued are answered,
//     so no worker waits for the window's thread any more;
//  2. both timers stop, every web transfer is aborted and every worker is asked to stop;
//  3. the close handler runs (it can still read every control);
//  4. the window waits, painting but taking no input, until no worker runs (a few seconds at
//     most), then joins the workers.
// A worker call that has itself opened an event loop on the window's thread (a worker's message
// box) cannot end before that loop does; closing from inside it skips step 4, and the destructor
// joins the workers instead. A worker's calls after step 1 return at once with a neutral value
// (the empty text, 0, false, -1 for an index) and touch no widget.
#pragma once

#include <QMenu>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/input_blocker.h"
#include "app/main_frame.h"
#include "app/ui_thread.h"
#include "form/main_window_layout.h"
#include "toolkit/control_registry.h"
#include "toolkit/menu_registry.h"
#include "toolkit/window.h"

namespace roomdesk {

class QtWindow final : public Window {
public:
    // Needs a QApplication; builds the window hidden.
    explicit QtWindow(const WindowLayout& layout = MainWindowLayout());
    // Closes the window if it is still open, joins every worker, then destroys the controls.
    ~QtWindow() override;

    ListView& List(ListId id) override;
    StatusBar& Status(StatusBarId id) override;
    EditBox& Edit(EditBoxId id) override;
    ComboBox& Combo(ComboBoxId id) override;
    CheckBox& Check(CheckBoxId id) override;
    PictureBox& Picture(PictureBoxId id) override;
    Timer& Clock(TimerId id) override;
    Control& Button(ButtonId id) override;

    void SetMenuHandler(MenuItemId item, std::function<void()> handler) override;
    void SetMenuOpenHandler(MenuId menu, std::function<void()> handler) override;
    void ShowMessage(const Text& text) override;
    void Yield() override;
    void Wait(int ms) override;
    bool OnWindowThread() const override;
    void RunOnWindowThread(const std::function<void()>& task) override;
    WorkerHandle StartThread(std::function<void()> routine) override;

    // Runs once, on the window's thread, at step 3 of closing.
    void SetCloseHandler(std::function<void()> handler);
    // Shows the window centred on the screen.
    void Show();
    // The top-level widget.
    QWidget& Frame() { return *frame_; }
    QMenu& Menu(MenuId menu);
    // True from the start of closing on.
    bool Closed() const { return closed_; }

private:
    void Build(const WindowLayout& layout);
    void BuildMenus(const WindowLayout& layout);
    // No keyboard path reaches the off-view control of that name.
    void KeepOffTheKeyboard(std::string_view name);
    // A right-click at `at` in the list: sets the selection as a report-mode list does, runs the
    // menu's open handler, then pops the menu up.
    void OpenPopup(QTreeWidget* list, const std::string& menu, const QPoint& at);
    void Close();

    WindowThread thread_;
    std::unique_ptr<MainFrame> frame_;
    ControlRegistry controls_;
    std::map<std::string, QMenu*, std::less<>> menus_;  // owned by the frame
    MenuRegistry menuHandlers_;                         // window's thread only
    std::function<void()> closeHandler_;
    bool closed_ = false;
    std::unique_ptr<InputBlocker> inputBlocker_;  // from the start of closing
    WorkerPool workers_;                          // declared last: joined before anything else goes
};

}  // namespace roomdesk
