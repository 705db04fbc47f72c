// A window held in memory, with nothing on a screen: the window the command line runs its flows
// on, and the one under every headless test. It is built from a WindowLayout (the main window's
// by default); its lists are list stores, its other controls keep what the logic sets in them.
//
// The window's thread is the thread that built it. There is no event queue: Yield does nothing,
// and Wait only sleeps. A message box is not shown; the message hook, if any, gets its text.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "form/main_window_layout.h"
#include "headless/headless_controls.h"
#include "liststore/list_store.h"
#include "toolkit/control_registry.h"
#include "toolkit/menu_registry.h"
#include "toolkit/window.h"

namespace roomdesk {

class HeadlessWindow : public Window {
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    // What the window makes each control of its layout with, one function per class of
    // control. A window that wants more of its controls (a test's, say) makes them of classes
    // derived from these.
    class ControlMaker {
    public:
        virtual ~ControlMaker() = default;

        virtual std::unique_ptr<ListStore> List(int columns) const;
        virtual std::unique_ptr<HeadlessStatusBar> Status() const;
        virtual std::unique_ptr<HeadlessEditBox> Edit(Text text) const;
        virtual std::unique_ptr<HeadlessComboBox> Combo(std::vector<ComboItem> items) const;
        virtual std::unique_ptr<HeadlessCheckBox> Check(bool checked) const;
        virtual std::unique_ptr<HeadlessPictureBox> Picture() const;
        virtual std::unique_ptr<HeadlessTimer> Clock(int period) const;
        // A tab control, a label or a button.
        virtual std::unique_ptr<HeadlessControl> Plain() const;
    };

    explicit HeadlessWindow(const WindowLayout& layout = MainWindowLayout());
    HeadlessWindow(const WindowLayout& layout, const ControlMaker& maker);
    // Stops and joins every worker before any control goes.
    ~HeadlessWindow() override;

    ListStore& List(ListId id) override;
    HeadlessStatusBar& Status(StatusBarId id) override;
    HeadlessEditBox& Edit(EditBoxId id) override;
    HeadlessComboBox& Combo(ComboBoxId id) override;
    HeadlessCheckBox& Check(CheckBoxId id) override;
    HeadlessPictureBox& Picture(PictureBoxId id) override;
    HeadlessTimer& Clock(TimerId id) override;
    HeadlessControl& Button(ButtonId id) override;

    void SetMenuHandler(MenuItemId item, std::function<void()> handler) override;
    void SetMenuOpenHandler(MenuId menu, std::function<void()> handler) override;
    // Runs the message hook, if any, on the calling thread and returns.
    void ShowMessage(const Text& text) override;
    void Yield() override {}
    // Sleeps through the sleeper: std::this_thread::sleep_for unless another was set.
    void Wait(int ms) override;
    bool OnWindowThread() const override;
    // Runs `task` on the calling thread, one task at a time (a task may run another).
    void RunOnWindowThread(const std::function<void()>& task) override;
    WorkerHandle StartThread(std::function<void()> routine) override;

    // Runs on the showing thread with each message, while the message box would be open.
    void SetMessageHook(std::function<void(const Text&)> hook);
    // Replaces the sleeper of Wait, e.g. by one that returns at once.
    void SetSleeper(Sleeper sleeper);

protected:
    // The controls by name, fixed once the window is built.
    const ControlRegistry& Controls() const { return controls_; }
    // The handlers of the popup menus as they are now; empty when none was set.
    MenuRegistry::Handler MenuItemHandler(std::string_view menu, std::string_view item) const;
    MenuRegistry::Handler MenuOpenHandler(std::string_view menu) const;
    // The workers started through StartThread.
    WorkerPool& Workers() { return workers_; }

private:
    const std::thread::id windowThread_;
    ControlRegistry controls_;        // fixed once built
    std::recursive_mutex taskMutex_;  // one task of RunOnWindowThread at a time
    mutable std::mutex mutex_;        // guards what follows
    MenuRegistry menus_;
    std::function<void(const Text&)> messageHook_;
    Sleeper sleeper_;
    WorkerPool workers_;
};

}  // namespace roomdesk
