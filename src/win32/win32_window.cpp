/*
 * Builds the Win32 window from a WindowLayout and routes its messages to the control objects. The
 * constructor registers the frame and page classes, creates the frame, then the popup menus, then
 * each control as a child of the frame or of a tab page, wrapped in a control object held by
 * controls_, and finally sets the font and DPI-scaled positions. FrameProc and PageProc share
 * Route, which turns commands, colours, owner drawing, notifications, context menus and timers
 * into calls on those objects. Subclass procedures on tab controls, lists and pressable controls
 * add skin painting and click-on-press. Setters change state on the window's thread through
 * thread_.Run. Once Close sets closed_, input, clicks, menus and timer ticks are refused.
 */
#include "win32/win32_window.h"

#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "liststore/list_store.h"
#include "web/web_session.h"
#include "win32/win32_text.h"

namespace roomdesk {

namespace {

constexpr wchar_t kFrameClass[] = L"roomdesk.frame";
constexpr wchar_t kPageClass[] = L"roomdesk.page";
// Control ids are kFirstControlId plus the number of children placed so far: 1000 for the first,
// 1001 for the next.
constexpr int kFirstControlId = 1000;
// Timer ids count up from here in layout order; WM_TIMER's wParam is looked up in timers_ by this
// id.
constexpr UINT_PTR kFirstTimerId = 100;
// Menu commands number every item of every menu in one sequence: menu A's two items get 40000 and
// 40001, menu B's first gets 40002.
constexpr UINT kFirstMenuCommand = 40000;
// A drop-down combo box's list shows this many items at most.
constexpr int kComboListItems = 12;

// Layout errors end the program: the message names what failed and the layout name involved.
[[noreturn]] void AbortOnLayout(std::string_view what, std::string_view name) {
    std::fprintf(stderr, "roomdesk: %.*s \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(name.size()), name.data());
    std::abort();
}

// The DPI of the window's monitor; GetDpiForWindow comes with Windows 10 1607, so older systems
// get the screen's.
int WindowDpi(HWND hwnd) {
    using GetDpi = UINT(WINAPI*)(HWND);
    // Looked up once per process; null where user32 has no such export.
    static const auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) {
        const UINT dpi = getDpi(hwnd);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // 96 is used when the device reports no DPI.
    return dpi > 0 ? dpi : 96;
}

// The screen's DPI, the one that SystemParametersInfoW reports its metrics in; ApplyFont scales
// from it to the window's.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

UINT DefaultChooser(HMENU menu, HWND owner, POINT at) {
    // The owner in front, so that a click elsewhere closes the menu.
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                       at.y, 0, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    // With TPM_RETURNCMD the chosen command is returned instead of posted as WM_COMMAND; 0 when
    // the menu was dismissed.
    return chosen;
}

void DefaultShower(HWND owner, const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK);
}

bool IsPushButton(HWND hwnd) {
    wchar_t name[16] = {};
    // A longer class name is cut at 15 characters and so never equals "Button".
    GetClassNameW(hwnd, name, 16);
    if (lstrcmpiW(name, L"Button") != 0) return false;
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    // Check boxes and owner-drawn buttons do not count, only the two push button types.
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

// Order matters: the frame exists before any child, menus before controls (a list's popup menu
// name is checked against menus_), and the font and positions after every control exists.
Win32Window::Win32Window(const WindowLayout& layout)
    : chooser_(DefaultChooser), shower_(DefaultShower) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW frame{};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    frame.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    // A system colour index plus one stands for that colour's brush in a window class.
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    frame.lpszClassName = kFrameClass;
    RegisterClassW(&frame);  // a second window finds it registered already
    // Pages have no background brush; PageProc answers WM_ERASEBKGND so the tab control shows
    // through.
    WNDCLASSW page{};
    page.lpfnWndProc = PageProc;
    page.hInstance = instance;
    page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    page.lpszClassName = kPageClass;
    RegisterClassW(&page);

    // A caption with the close box only; no resizing.
    frame_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFrameClass, Utf8ToWide(layout.caption).c_str(),
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, layout.width, layout.height, nullptr,
                             nullptr, instance, this);
    if (!frame_) AbortOnLayout("cannot create the window", layout.caption);
    dpi_ = WindowDpi(frame_);
    // The layout's unscaled size, kept so PlaceAll can scale it again after a DPI change.
    outer_ = {layout.width, layout.height};
    thread_.SetFilter([this](MSG& msg) { return FilterMessage(msg); });
    BuildMenus(layout);
    Build(layout);
    ApplyFont();
    PlaceAll();
}

Win32Window::~Win32Window() {
    // Sets closed_ and lets CloseWindow wind down workers and controls before anything is
    // destroyed.
    Close();
    // Every worker call is refused by now, so no worker can be waiting for this thread.
    workers_.StopAll();
    // After WM_DESTROY the frame is gone already and must not be destroyed twice.
    if (!destroyed_) DestroyWindow(frame_);
    // Popup menus belong to no window, so they are destroyed here.
    for (auto& [name, menu] : menus_) DestroyMenu(menu);
    // The font is deleted only once the controls that used it are gone.
    if (font_) DeleteObject(font_);
}

void Win32Window::BuildMenus(const WindowLayout& layout) {
    UINT command = kFirstMenuCommand;
    for (const MenuSpec& shape : layout.menus) {
        HMENU menu = CreatePopupMenu();
        // emplace fails on a second menu of the same name, which aborts.
        if (!menus_.emplace(shape.name, menu).second)
            AbortOnLayout("two menus are named", shape.name);
        menuHandlers_.AddMenu(shape.name);
        for (std::string_view item : shape.items) {
            // Win32 reads the '&' of an item as the mark of its mnemonic letter.
            AppendMenuW(menu, MF_STRING, command, Utf8ToWide(item).c_str());
            menuHandlers_.AddItem(shape.name, item);
            // Maps each command back to its menu and item names, for OpenPopup's handler lookup.
            menuItems_[command] = {std::string(shape.name), std::string(item)};
            ++command;
        }
    }
}

HWND Win32Window::MakeChild(const wchar_t* windowClass, const std::wstring& text, DWORD style,
                            DWORD exStyle, HWND parent, const ControlSpec& shape) {
    // Taken before the push_back in this method, so every child gets a distinct id in creation
    // order.
    const auto id = static_cast<UINT_PTR>(kFirstControlId + placed_.size());
    // No control is a stop of Tab that the user cannot see; each is a group of its own, so the
    // arrow keys do not walk from one control to the next (and onto an off-view one).
    style |= WS_CHILD | WS_GROUP | WS_CLIPSIBLINGS;
    if (shape.visible) style |= WS_VISIBLE;
    // An off-view control loses the tab stop that its case asked for.
    if (shape.offView) style &= ~static_cast<DWORD>(WS_TABSTOP);
    HWND hwnd = CreateWindowExW(exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) AbortOnLayout("cannot create the control", shape.name);
    // The combo flag and item count let PlaceAll add the drop-down list's height.
    placed_.push_back({hwnd, shape.place, shape.kind == ControlKind::ComboBox,
                       static_cast<int>(shape.items.size())});
    // With a duplicate name, Handle keeps returning the first control's window.
    byName_.emplace(shape.name, hwnd);
    return hwnd;
}

void Win32Window::MakePages(Tab& tab, const ControlSpec& shape) {
    for (std::size_t i = 0; i < shape.pages.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::wstring title = Utf8ToWide(shape.pages[i]);
        item.pszText = title.data();
        SendMessageW(tab.hwnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        // Pages are children of the tab control and carry this as create parameter, so PageProc
        // can route their controls' messages; only page 0 starts visible.
        HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"",
                                    WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0), 0, 0, 0,
                                    0, tab.hwnd, nullptr, GetModuleHandleW(nullptr), this);
        tab.pages.push_back(page);
    }
    // Selects the first tab to match the one visible page.
    SendMessageW(tab.hwnd, TCM_SETCURSEL, 0, 0);
}

void Win32Window::Build(const WindowLayout& layout) {
    // Tab names seen so far: a control can only lie on a tab control that comes earlier in the
    // layout.
    std::map<std::string_view, std::size_t> tabIndex;
    for (const ControlSpec& shape : layout.controls) {
        HWND parent = frame_;
        if (!shape.parent.tab.empty()) {
            auto found = tabIndex.find(shape.parent.tab);
            if (found == tabIndex.end()) AbortOnControlLookup(shape.parent.tab, "tab control", {});
            // The pointer is used only within this iteration, before tabs_ can grow again.
            const Tab* tab = &tabs_[found->second];
            if (shape.parent.page < 0 || shape.parent.page >= static_cast<int>(tab->pages.size()))
                AbortOnLayout("a control lies on a page that does not exist:", shape.name);
            parent = tab->pages[static_cast<std::size_t>(shape.parent.page)];
        }
        const std::wstring text = Utf8ToWide(shape.text);
        std::unique_ptr<Control> control;
        switch (shape.kind) {
            case ControlKind::TabControl: {
                HWND hwnd =
                    MakeChild(WC_TABCONTROLW, L"", WS_TABSTOP, WS_EX_CONTROLPARENT, parent, shape);
                // The window's own tab control places its pages' controls from its corner, beside
                // and under its tab strip; a tab control on a page places them in the page area
                // under its strip.
                tabIndex[shape.name] = tabs_.size();
                // cornerOrigin is true only for a tab control placed directly on the frame.
                tabs_.push_back({hwnd, {}, parent == frame_});
                // The subclass paints the control in the skin's colours while one is on.
                SetWindowSubclass(hwnd, TabsProc, 0, reinterpret_cast<DWORD_PTR>(this));
                // tabs_.back() is the entry just pushed; MakePages fills its pages.
                MakePages(tabs_.back(), shape);
                control = std::make_unique<Win32Control>(thread_, hwnd);
                break;
            }
            case ControlKind::Label: {
                // One line, cut at the label's right edge and centred in its height, as the
                // Qt window's labels are: a label narrower than its text must not break it onto a
                // second line that its height has no room for.
                HWND hwnd =
                    MakeChild(L"STATIC", text, SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOTIFY, 0,
                              parent, shape);
                auto label = std::make_unique<Win32Control>(thread_, hwnd);
                // SS_NOTIFY makes the label send STN_CLICKED, which Route turns into Clicked.
                clickables_[hwnd] = label.get();
                control = std::move(label);
                break;
            }
            case ControlKind::Button: {
                HWND hwnd =
                    MakeChild(L"BUTTON", text, BS_PUSHBUTTON | WS_TABSTOP, 0, parent, shape);
                auto button = std::make_unique<Win32Control>(thread_, hwnd);
                clickables_[hwnd] = button.get();
                // FilterMessage clicks this button on Enter.
                if (shape.name == kLoginButton.name) loginButton_ = hwnd;
                // ApplySkin turns every button listed here into an owner-drawn one.
                pushButtons_.push_back(hwnd);
                control = std::move(button);
                break;
            }
            case ControlKind::EditBox: {
                const DWORD style =
                    ES_AUTOHSCROLL | WS_TABSTOP | (shape.password ? ES_PASSWORD : 0);
                HWND hwnd = MakeChild(L"EDIT", text, style, WS_EX_CLIENTEDGE, parent, shape);
                if (shape.password) SendMessageW(hwnd, EM_SETPASSWORDCHAR, L'*', 0);
                auto edit = std::make_unique<Win32EditBox>(thread_, hwnd);
                // An edit box reports clicks through its press subclass, not through WM_COMMAND.
                ClickOnPress(hwnd, edit.get());
                control = std::move(edit);
                break;
            }
            case ControlKind::PictureBox: {
                HWND hwnd = MakeChild(L"STATIC", L"", SS_BITMAP | SS_NOTIFY, 0, parent, shape);
                auto picture = std::make_unique<Win32PictureBox>(thread_, hwnd);
                clickables_[hwnd] = picture.get();
                control = std::move(picture);
                break;
            }
            case ControlKind::ComboBox: {
                HWND hwnd = MakeChild(L"COMBOBOX", L"",
                                      CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0,
                                      parent, shape);
                for (const ComboItemSpec& item : shape.items) {
                    const auto index =
                        SendMessageW(hwnd, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(Utf8ToWide(item.text).c_str()));
                    SendMessageW(hwnd, CB_SETITEMDATA, static_cast<WPARAM>(index), item.value);
                }
                // -1 leaves the combo box with no item selected and an empty field.
                SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                auto combo = std::make_unique<Win32ComboBox>(thread_, hwnd);
                combos_[hwnd] = combo.get();
                ClickOnPress(hwnd, combo.get());
                COMBOBOXINFO parts{};
                parts.cbSize = sizeof(parts);
                // A press in the combo box's edit field reaches that child window, not the combo
                // box, so the field is subclassed too.
                if (GetComboBoxInfo(hwnd, &parts) && parts.hwndItem)
                    ClickOnPress(parts.hwndItem, combo.get());
                control = std::move(combo);
                break;
            }
            case ControlKind::CheckBox: {
                // Win32 breaks a multi-line caption at its CR LF.
                HWND hwnd = MakeChild(L"BUTTON", text, BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP,
                                      0, parent, shape);
                SendMessageW(hwnd, BM_SETCHECK, shape.checked ? BST_CHECKED : BST_UNCHECKED, 0);
                checkBoxes_.push_back(hwnd);
                auto check = std::make_unique<Win32CheckBox>(thread_, hwnd);
                clickables_[hwnd] = check.get();
                control = std::move(check);
                break;
            }
            case ControlKind::StatusBar: {
                HWND hwnd = MakeChild(STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE, 0,
                                      parent, shape);
                int part = -1;  // one part, the whole width
                // One part whose right edge is -1 reaches to the bar's right edge.
                SendMessageW(hwnd, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&part));
                // A status bar lies over the lower edge of its page's list or tab control, as in
                // the Qt window, where a later control stacks above an earlier one. A new child
                // goes under its elder siblings here, and they clip it away: raise it.
                SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                statusBars_.push_back(hwnd);
                auto bar = std::make_unique<Win32StatusBar>(thread_, hwnd);
                ClickOnPress(hwnd, bar.get());
                control = std::move(bar);
                break;
            }
            case ControlKind::ListView: {
                const int columns = static_cast<int>(shape.columns.size());
                if (shape.offView) {
                    // A work list: the store of an update, which nobody sees.
                    control = std::make_unique<ListStore>(columns);
                    break;
                }
                HWND hwnd =
                    MakeChild(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP,
                              WS_EX_CLIENTEDGE, parent, shape);
                SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                             LVS_EX_FULLROWSELECT);
                SetWindowSubclass(hwnd, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
                for (int i = 0; i < columns; ++i) {
                    const ListColumnSpec& wanted = shape.columns[static_cast<std::size_t>(i)];
                    std::wstring header = Utf8ToWide(wanted.header);
                    LVCOLUMNW column{};
                    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
                    column.pszText = header.data();
                    column.cx = Scale(wanted.width);  // 0: a column the owner does not see
                    column.iSubItem = i;
                    SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&column));
                }
                auto list = std::make_unique<Win32ListView>(thread_, hwnd, columns);
                lists_[hwnd] = list.get();
                ClickOnPress(hwnd, list.get());
                control = std::move(list);
                // A list without a popup menu is done; a named one must exist among the menus
                // built before.
                if (shape.popupMenu.empty()) break;
                if (!menus_.count(shape.popupMenu))
                    AbortOnControlLookup(shape.popupMenu, "menu", {});
                popupOf_[hwnd] = std::string(shape.popupMenu);
                break;
            }
            case ControlKind::Timer: {
                const UINT_PTR id = kFirstTimerId + timers_.size();
                // The timer gets the frame, so its WM_TIMER arrives at FrameProc and Route finds
                // it by id.
                auto timer = std::make_unique<Win32Timer>(thread_, frame_, id, shape.period);
                timers_[id] = timer.get();
                // Timers are registered by AddTimer; control stays null, so the Add below is
                // skipped for them.
                controls_.AddTimer(shape.name, std::move(timer));
                break;
            }
        }
        if (control) controls_.Add(shape.name, shape.kind, std::move(control));
    }
}

void Win32Window::PlaceAll() {
    // The outer size includes caption and borders, as the layout gives it.
    SetWindowPos(frame_, nullptr, 0, 0, Scale(outer_.cx), Scale(outer_.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Placed& placed : placed_) {
        int height = Scale(placed.place.height);
        // A drop-down combo box's height is that of its field and its list together.
        if (placed.isCombo)
            height += Scale(16) * std::min(placed.comboItems, kComboListItems) + Scale(4);
        SetWindowPos(placed.hwnd, nullptr, Scale(placed.place.x), Scale(placed.place.y),
                     Scale(placed.place.width), height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const Tab& tab : tabs_) {
        RECT area;
        GetClientRect(tab.hwnd, &area);
        if (!tab.cornerOrigin)
            SendMessageW(tab.hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        for (HWND page : tab.pages) {
            SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, SWP_NOACTIVATE);
        }
    }
}

void Win32Window::ApplyFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    // The DPI-aware query gives the message font already sized for dpi_; otherwise the system's
    // metrics are scaled below.
    if (!forDpi ||
        !forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi_))) {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        // Scales from the screen's DPI to the window's: a height of -12 at 96 DPI becomes -18 at
        // 144.
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi_, SystemDpi());
    }
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    // If no font can be made, the controls keep the one they have.
    if (!font) return;
    // EnumChildWindows reaches descendants too, so controls on tab pages get the font as well.
    EnumChildWindows(
        frame_,
        [](HWND child, LPARAM value) {
            SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(value), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
    // The old font is freed only after every child has been given the new one.
    if (font_) DeleteObject(font_);
    font_ = font;
}

void Win32Window::ShowPage(Tab& tab) {
    // With no tab selected TCM_GETCURSEL gives -1, which as size_t matches no page, so every page
    // is hidden.
    const auto current = static_cast<std::size_t>(SendMessageW(tab.hwnd, TCM_GETCURSEL, 0, 0));
    for (std::size_t i = 0; i < tab.pages.size(); ++i) {
        // SW_SHOWNA shows the page without activating it.
        ShowWindow(tab.pages[i], i == current ? SW_SHOWNA : SW_HIDE);
    }
    // The tab control paints behind its transparent pages, so it and all its children are redrawn.
    RedrawWindow(tab.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK Win32Window::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Binds the window object at the earliest message carrying the create parameter; earlier
    // messages find no pointer and get default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->OnFrameMessage(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Window::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        // A page lies over its tab control, strip included, and shows the control through
        // itself: the tab control paints, and takes the clicks, where the page has no control.
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
    }
    LRESULT result = 0;
    if (self && self->Route(hwnd, message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// True when the message was handled, with its answer in result; false sends it on to the default
// procedure.
bool Win32Window::Route(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_COMMAND: {
            const auto control = reinterpret_cast<HWND>(lParam);
            // Menu and accelerator commands carry no control and go to the default; a control's
            // command after closing is taken and ignored.
            if (!control || closed_) return control != nullptr;
            const WORD code = HIWORD(wParam);
            if (auto clickable = clickables_.find(control); clickable != clickables_.end()) {
                // BN_CLICKED of a button or check box, STN_CLICKED of a static: both 0.
                if (code == BN_CLICKED) clickable->second->Clicked();
                return true;
            }
            if (auto combo = combos_.find(control); combo != combos_.end()) {
                // Only typing in a combo box's field is reported; other combo notifications are
                // only taken.
                if (code == CBN_EDITCHANGE) combo->second->FieldEdited();
                return true;
            }
            // A command from a control outside both maps goes to the default procedure.
            return false;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HBRUSH brush = skin_.CtlColor(message, reinterpret_cast<HDC>(wParam));
            result = reinterpret_cast<LRESULT>(brush);
            // With no skin on the brush is null and the control keeps its default colours.
            return brush != nullptr;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Only owner-drawn buttons are drawn here, and only while a skin is on; buttons become
            // owner-drawn only in ApplySkin.
            if (item->CtlType != ODT_BUTTON || !skin_.On()) return false;
            skin_.DrawButton(*item);
            result = TRUE;
            return true;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // A list's custom draw is answered even after closing, so the list still paints.
            if (header->code == NM_CUSTOMDRAW && lists_.count(header->hwndFrom)) {
                result = skin_.ListCustomDraw(header->hwndFrom,
                                              *reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
                return true;
            }
            for (Tab& tab : tabs_) {
                if (tab.hwnd == header->hwndFrom && header->code == TCN_SELCHANGE) {
                    ShowPage(tab);
                    return true;
                }
            }
            // Every key in a list is taken; only Ctrl+C does anything, and nothing after closing.
            if (header->code == LVN_KEYDOWN && lists_.count(header->hwndFrom) && !closed_) {
                const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
                // GetKeyState is negative while the key is held down.
                if (key->wVKey == 'C' && GetKeyState(VK_CONTROL) < 0)
                    CopyFromList(header->hwndFrom);
                return true;
            }
            return false;
        }
        case WM_CONTEXTMENU: {
            // wParam is the window right-clicked; lParam holds screen coordinates, or -1 from the
            // keyboard.
            const auto list = reinterpret_cast<HWND>(wParam);
            auto popup = popupOf_.find(list);
            if (popup == popupOf_.end()) return false;
            if (!closed_) OpenPopup(list, popup->second, lParam);
            return true;
        }
        case WM_TIMER: {
            auto timer = timers_.find(static_cast<UINT_PTR>(wParam));
            if (timer == timers_.end()) return false;
            // A timer's message after closing is taken but does not tick.
            if (!closed_) timer->second->Tick();
            return true;
        }
        default:
            return false;
    }
}

LRESULT CALLBACK Win32Window::TabsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self) {
    const Win32Skin& skin = reinterpret_cast<Win32Window*>(self)->skin_;
    switch (message) {
        case WM_ERASEBKGND:
            // While a skin is on the whole control, background included, is painted in WM_PAINT.
            if (skin.On()) return 1;
            break;
        case WM_PAINT:
            if (skin.On()) {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(hwnd, &paint);
                skin.PaintTabs(hwnd, dc);
                EndPaint(hwnd, &paint);
                return 0;
            }
            break;
        case WM_PRINTCLIENT:
            if (skin.On()) {
                // WM_PRINTCLIENT brings its own DC in wParam, with no BeginPaint.
                skin.PaintTabs(hwnd, reinterpret_cast<HDC>(wParam));
                return 0;
            }
            break;
        case WM_NCDESTROY:
            // The subclass is removed as the window is destroyed.
            RemoveWindowSubclass(hwnd, TabsProc, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Win32Window::ClickOnPress(HWND hwnd, Clickable* control) {
    pressables_[hwnd] = control;
    SetWindowSubclass(hwnd, PressProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK Win32Window::PressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self) {
    auto* window = reinterpret_cast<Win32Window*>(self);
    // Each press reports a click, on any control registered by ClickOnPress, unless the window is
    // closing.
    if (message == WM_LBUTTONDOWN && !window->closed_) {
        // Before the control's own handling, which for a list may wait in a drag loop.
        if (auto found = window->pressables_.find(hwnd); found != window->pressables_.end())
            found->second->Clicked();
    }
    if (message == WM_NCDESTROY) {
        // The entry goes with the window, so a later window reusing the handle is not taken for
        // the old control.
        window->pressables_.erase(hwnd);
        RemoveWindowSubclass(hwnd, PressProc, id);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Window::ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self) {
    if (message == WM_NOTIFY) {
        // The header's notifications come to its list view, not to the page.
        auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
        // The header is asked for each WM_NOTIFY, since only its custom draw is answered here;
        // other notifications go on unchanged.
        const auto header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
        if (draw->hdr.code == NM_CUSTOMDRAW && draw->hdr.hwndFrom == header)
            return reinterpret_cast<Win32Window*>(self)->skin_.HeaderCustomDraw(header, *draw);
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ListProc, id);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Win32Window::ApplySkin(int n) {
    // An unknown skin number changes nothing, not even the controls below.
    if (!skin_.Use(n)) return;
    for (const auto& [list, store] : lists_) {
        // A list's background, text background and text are set directly, since they are not drawn
        // through WM_CTLCOLOR*.
        SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(skin_.Base()));
        SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(skin_.Base()));
        SendMessageW(list, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(skin_.Text()));
    }
    // The visual styles draw status bars and check boxes in their own colours, whatever the
    // window asks for: these two go without them while a skin is on.
    for (HWND bar : statusBars_) {
        SetWindowTheme(bar, L"", L"");
        SendMessageW(bar, SB_SETBKCOLOR, 0, static_cast<LPARAM>(skin_.StatusBackground()));
    }
    for (HWND box : checkBoxes_) SetWindowTheme(box, L"", L"");
    for (HWND button : pushButtons_) {
        // Changing the type to BS_OWNERDRAW sends the button's painting to WM_DRAWITEM and so to
        // DrawButton; the change stays for as long as the button exists.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
        SetWindowLongPtrW(
            button, GWL_STYLE,
            static_cast<LONG_PTR>((style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW));
    }
    // Everything is repainted at once, frame and children included, in the new colours.
    RedrawWindow(frame_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT Win32Window::OnFrameMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (Route(hwnd, message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_CLOSE:
            // Close runs before the window is destroyed, while the controls still exist.
            Close();
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            // Ends RunMessageLoop and tells the destructor the frame is gone.
            destroyed_ = true;
            return 0;
        case WM_DPICHANGED: {
            // The high word is the new Y DPI.
            dpi_ = HIWORD(wParam);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            // Only the suggested position is taken; the size comes from PlaceAll, which scales the
            // layout's size at the new DPI.
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyFont();
            PlaceAll();
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool Win32Window::FilterMessage(MSG& msg) {
    // While closing, every keyboard and mouse message is swallowed before dispatch.
    if (closed_ && IsInputMessage(msg.message)) return true;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        HWND focus = GetFocus();
        // When focus is in a combo box's edit field, its parent is the combo box.
        HWND combo = focus ? GetParent(focus) : nullptr;
        // An open drop-down list keeps Enter for choosing its item.
        const bool listOpen =
            combo && combos_.count(combo) && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0);
        // Enter on a button clicks that button; anywhere else on 登录's page it clicks 登录.
        if (!listOpen && !(focus && IsPushButton(focus)) && loginButton_ &&
            IsWindowVisible(loginButton_) && IsWindowEnabled(loginButton_)) {
            SendMessageW(loginButton_, BM_CLICK, 0, 0);
            return true;
        }
    }
    // Lets the dialog manager handle Tab and the arrow keys among the frame's controls; whatever
    // it handles is not dispatched again.
    return IsDialogMessageW(frame_, &msg) != FALSE;
}

void Win32Window::OpenPopup(HWND list, const std::string& menu, LPARAM at) {
    // The list has set its selection at the right-click, as a report-mode list does: the row
    // under the mouse, or none below the rows.
    const std::function<void()> opener = menuHandlers_.OpenHandler(menu);
    // The open handler runs before the menu shows; it may close the window, checked next.
    if (opener) opener();
    if (closed_) return;
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {  // the menu key: at the list's corner
        point = {0, 0};
        ClientToScreen(list, &point);
    }
    point.x += Scale(kPopupMenuOffset);
    point.y += Scale(kPopupMenuOffset);
    // The chooser shows the menu; the default one returns the command chosen, or 0.
    const UINT chosen = chooser_(menus_.at(menu), frame_, point);
    // A choice made while the window closed during the menu is ignored.
    if (chosen == 0 || closed_) return;
    auto item = menuItems_.find(chosen);
    // A command outside this window's menus is ignored.
    if (item == menuItems_.end()) return;
    const std::function<void()> handler =
        menuHandlers_.ItemHandler(item->second.menu, item->second.item);
    if (handler) handler();
}

void Win32Window::CopyFromList(HWND list) {
    const std::wstring text = lists_.at(list)->CopyText();
    if (!OpenClipboard(frame_)) return;
    EmptyClipboard();
    // The terminating null is copied too: an empty text still puts one wide character on the
    // clipboard.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // On success the clipboard owns the memory; otherwise it is freed here.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

ListView& Win32Window::List(ListId id) { return controls_.Find(id); }

StatusBar& Win32Window::Status(StatusBarId id) { return controls_.Find(id); }

EditBox& Win32Window::Edit(EditBoxId id) { return controls_.Find(id); }

ComboBox& Win32Window::Combo(ComboBoxId id) { return controls_.Find(id); }

CheckBox& Win32Window::Check(CheckBoxId id) { return controls_.Find(id); }

PictureBox& Win32Window::Picture(PictureBoxId id) { return controls_.Find(id); }

Timer& Win32Window::Clock(TimerId id) { return controls_.Find(id); }

Control& Win32Window::Button(ButtonId id) { return controls_.Find(id); }

HWND Win32Window::Handle(std::string_view name) const {
    auto it = byName_.find(name);
    // An unknown name gives a null window.
    return it == byName_.end() ? nullptr : it->second;
}

UINT_PTR Win32Window::TimerMessageId(TimerId id) const {
    // Timers were registered through AddTimer as Win32Timer objects, which the cast relies on.
    return static_cast<Win32Timer&>(controls_.Find(id)).Id();
}

HMENU Win32Window::Menu(MenuId menu) const {
    auto it = menus_.find(menu.name);
    // An unknown menu aborts the program.
    if (it == menus_.end()) AbortOnControlLookup(menu.name, "menu", {});
    return it->second;
}

void Win32Window::SetMenuHandler(MenuItemId item, std::function<void()> handler) {
    // Changed on the window's thread, where OpenPopup reads the handlers.
    thread_.Run([&] { menuHandlers_.SetItemHandler(item, std::move(handler)); });
}

void Win32Window::SetMenuOpenHandler(MenuId menu, std::function<void()> handler) {
    thread_.Run([&] { menuHandlers_.SetOpenHandler(menu, std::move(handler)); });
}

void Win32Window::ShowMessage(const Text& text) {
    thread_.Run([&] {
        // Copied before the call: the message box runs its own message loop, which may run a
        // queued SetMessageBoxShower that replaces shower_ while this one is still showing.
        const MessageBoxShower shower = shower_;
        shower(frame_, ToWide(text), Utf8ToWide(kMessageCaption));
    });
}

void Win32Window::SetMenuChooser(MenuChooser chooser) {
    // A null chooser restores the default one.
    thread_.Run([&] { chooser_ = chooser ? std::move(chooser) : MenuChooser(DefaultChooser); });
}

void Win32Window::SetMessageBoxShower(MessageBoxShower shower) {
    // A null shower restores the default message box.
    thread_.Run([&] { shower_ = shower ? std::move(shower) : MessageBoxShower(DefaultShower); });
}

void Win32Window::Yield() { thread_.Yield(); }

void Win32Window::Wait(int ms) { thread_.Wait(ms); }

bool Win32Window::OnWindowThread() const { return thread_.OnThread(); }

void Win32Window::RunOnWindowThread(const std::function<void()>& task) { thread_.Run(task); }

WorkerHandle Win32Window::StartThread(std::function<void()> routine) {
    return workers_.Start(std::move(routine));
}

void Win32Window::SetCloseHandler(std::function<void()> handler) {
    thread_.Run([&] { closeHandler_ = std::move(handler); });
}

void Win32Window::Show() {
    thread_.Run([&] {
        RECT frame;
        GetWindowRect(frame_, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        // Centres the frame in the work area of its monitor, or of the primary one if it lies on
        // none.
        GetMonitorInfoW(MonitorFromWindow(frame_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& area = monitor.rcWork;
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(frame_, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(frame_, SW_SHOW);
        UpdateWindow(frame_);
    });
}

void Win32Window::RunMessageLoop() {
    MSG msg;
    while (!destroyed_ && GetMessageW(&msg, nullptr, 0, 0) > 0) thread_.Handle(msg);
}

void Win32Window::Close() {
    // Runs once; later calls, as from the destructor after WM_CLOSE, return at once.
    if (closed_) return;
    closed_ = true;
    CloseWindow(
        thread_, controls_, workers_, closeHandler_,
        {.abortTransfers = AbortAllTransfers, .serve = [this](std::chrono::milliseconds poll) {
             // While CloseWindow waits, the window's messages are served without input, with a
             // pause of `poll` between rounds.
             thread_.PumpWithoutInput();
             std::this_thread::sleep_for(poll);
         }});
}

}  // namespace roomdesk
