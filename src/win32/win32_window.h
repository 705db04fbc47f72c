// The Win32 main window: the toolkit's Window over Win32 and comctl32 controls, built from a
// WindowLayout (the main window's by default), every control at the layout's place and size
// scaled by the monitor's DPI, in the system message font. The off-view list views are list
// stores (ListStore), as in every window. Every operation may be called from any thread
// (win32_thread.h).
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
// A worker call that has itself opened a modal loop on the window's thread (a worker's message
// box) cannot end before that loop does; closing from inside it skips step 4, and the destructor
// joins the workers instead.
//
// Keyboard: Tab and Shift+Tab move through the controls of the page shown, in the layout's
// order; Enter clicks 登录 on its page; Ctrl+C in a list copies its rows; a popup menu's '&'
// letters choose its items. No keyboard path reaches an off-view control.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form/main_window_layout.h"
#include "toolkit/control_registry.h"
#include "toolkit/menu_registry.h"
#include "toolkit/window.h"
#include "toolkit/worker.h"
#include "win32/win32_controls.h"
#include "win32/win32_skin.h"
#include "win32/win32_thread.h"
#include "win32/windows_api.h"

namespace roomdesk {

class Win32Window final : public Window {
public:
    // Chooses from a popup menu opened at `at` (screen coordinates) for `owner`: the command id
    // of the chosen item, 0 for none. The window's own runs TrackPopupMenu.
    using MenuChooser = std::function<UINT(HMENU menu, HWND owner, POINT at)>;
    // Shows a message box with the text and the caption and returns when it is closed. The
    // window's own runs MessageBoxW.
    using MessageBoxShower =
        std::function<void(HWND owner, const std::wstring& text, const std::wstring& caption)>;

    // Needs comctl32's controls registered (InitCommonControlsEx); builds the window hidden.
    explicit Win32Window(const WindowLayout& layout = MainWindowLayout());
    // Closes the window if it is still open, joins every worker, then destroys the controls.
    ~Win32Window() override;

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
    void SetMenuChooser(MenuChooser chooser);
    void SetMessageBoxShower(MessageBoxShower shower);
    // Shows the window centred on its monitor.
    void Show();
    // Runs the window's messages until it has been closed and destroyed.
    void RunMessageLoop();
    // Colours the window in skin n (1..58); any other number keeps the colours in force. Until a
    // skin is applied the window has the system's colours. Window's thread only.
    void ApplySkin(int n);

    HWND Frame() const { return frame_; }
    // The window of the control of that name (no timer, no off-view list); null when none.
    HWND Handle(std::string_view name) const;
    // The id that the timer's WM_TIMER messages carry.
    UINT_PTR TimerMessageId(TimerId id) const;
    HMENU Menu(MenuId menu) const;
    bool Closed() const { return closed_; }
    // The DPI that the controls are placed for.
    int Dpi() const { return dpi_; }

private:
    struct Placed {
        HWND hwnd;
        Placement place;
        bool isCombo;
        int comboItems;
    };
    struct Tab {
        HWND hwnd;
        std::vector<HWND> pages;
        bool cornerOrigin;  // the pages' controls are placed from the tab control's corner
    };
    struct MenuItemRef {
        std::string menu;
        std::string item;
    };

    static LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The messages that frame and pages share: commands, notifications, timers, popup menus.
    bool Route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT OnFrameMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Subclasses of the tab controls and the list views, for the skin's drawing.
    static LRESULT CALLBACK TabsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    // The subclass of the controls whose click is a left press (edit and combo boxes, lists,
    // status bars), as in the Qt window; they send their parent no click.
    static LRESULT CALLBACK PressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    // Runs the control's click handler on a left press on `hwnd`, the control's own window or
    // one inside it (a combo box's edit field).
    void ClickOnPress(HWND hwnd, Clickable* control);

    void Build(const WindowLayout& layout);
    void BuildMenus(const WindowLayout& layout);
    HWND MakeChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle,
                   HWND parent, const ControlSpec& shape);
    void MakePages(Tab& tab, const ControlSpec& shape);
    void ShowPage(Tab& tab);
    void PlaceAll();
    void ApplyFont();
    int Scale(int value) const { return MulDiv(value, dpi_, 96); }
    // True when the message was the window's keyboard and has been dealt with, or is input that a
    // closing window drops.
    bool FilterMessage(MSG& msg);
    void OpenPopup(HWND list, const std::string& menu, LPARAM at);
    void CopyFromList(HWND list);
    void Close();

    Win32Thread thread_;
    HWND frame_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    SIZE outer_{};
    ControlRegistry controls_;
    std::map<HWND, Clickable*> clickables_;  // buttons, check boxes, labels, pictures
    std::map<HWND, Clickable*> pressables_;  // the controls of PressProc
    std::map<HWND, Win32ListView*> lists_;   // the lists shown
    std::map<HWND, std::string> popupOf_;    // list -> its menu's name
    std::map<HWND, Win32ComboBox*> combos_;
    std::map<UINT_PTR, Win32Timer*> timers_;
    std::map<std::string, HWND, std::less<>> byName_;
    std::vector<Placed> placed_;
    std::vector<Tab> tabs_;
    std::map<std::string, HMENU, std::less<>> menus_;
    std::map<UINT, MenuItemRef> menuItems_;
    MenuRegistry menuHandlers_;  // window's thread only
    HWND loginButton_ = nullptr;
    std::vector<HWND> pushButtons_;
    std::vector<HWND> checkBoxes_;
    std::vector<HWND> statusBars_;
    Win32Skin skin_;
    MenuChooser chooser_;
    MessageBoxShower shower_;
    std::function<void()> closeHandler_;
    bool closed_ = false;
    bool destroyed_ = false;
    WorkerPool workers_;  // declared last: joined before anything else goes
};

}  // namespace roomdesk
