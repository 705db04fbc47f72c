// The Win32 window end to end against the stand-in site, driven with the window messages that a
// user's clicks and keys cause: log in (Enter on the captcha box), update each period from its
// popup menu, grant a viewer, check the roster and remove the viewer, a tick of the refresh timer,
// and the settings written at close and read at the next start. The popup menus and message boxes
// are answered by a chooser and a shower injected into the window; the real TrackPopupMenu and
// MessageBoxW are run once each. The site's address comes in ROOMDESK_TEST_SITE.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "form/main_window_layout.h"
#include "ranking/rank_period.h"
#include "skin/palette.h"
#include "testing/room_flows.h"
#include "text/encoding.h"
#include "web/web_request.h"
#include "web/web_session.h"
#include "win32/win32_controls.h"
#include "win32/win32_desk.h"
#include "win32/win32_text.h"
#include "win32/windows_api.h"

namespace roomdesk {
namespace {

std::string SiteAddress() {
    const char* address = std::getenv("ROOMDESK_TEST_SITE");
    return address ? address : "";
}

class Win32WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES |
                                                            ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                            ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        InitWeb();
    }

    void SetUp() override {
        ASSERT_FALSE(SiteAddress().empty()) << "ROOMDESK_TEST_SITE names no site";
        AllowTransfers();
        ClearCookieStore();
        folder_ = std::filesystem::temp_directory_path() /
                  ("roomdesk-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        Start();
    }

    void TearDown() override {
        desk_.reset();
        std::filesystem::remove_all(folder_);
    }

    // A fresh window over the same settings file, with the chooser and the shower injected.
    void Start() {
        desk_.reset();
        desk_ =
            std::make_unique<Win32Desk>(ShellConfig{ProgramFilesIn(folder_), Text(SiteAddress())});
        window_ = &desk_->Window();
        window_->SetMessageBoxShower(
            [this](HWND, const std::wstring& text, const std::wstring& caption) {
                EXPECT_EQ(WideToUtf8(caption), "信息：");
                messages_.push_back(WideToUtf8(text));
            });
        window_->SetMenuChooser([this](HMENU menu, HWND, POINT) -> UINT {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t text[64] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                if (WideToUtf8(text) == choice_) return GetMenuItemID(menu, i);
            }
            ADD_FAILURE() << "the menu has no item " << choice_;
            return 0;
        });
        window_->Show();
    }

    HWND H(std::string_view name) {
        HWND hwnd = window_->Handle(name);
        EXPECT_NE(hwnd, nullptr) << name;
        return hwnd;
    }

    // Waits, serving the window, until `done` holds; false after `ms` without.
    bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            window_->Wait(20);
        }
        return true;
    }

    std::string NextMessage() {
        if (!WaitFor([&] { return !messages_.empty(); })) return "(no message)";
        std::string text = messages_.front();
        messages_.erase(messages_.begin());
        return text;
    }

    // Types the text into the control as the keyboard does, one WM_CHAR per UTF-16 unit.
    void Type(std::string_view name, std::string_view utf8) {
        for (wchar_t unit : Utf8ToWide(utf8)) SendMessageW(H(name), WM_CHAR, unit, 1);
    }

    std::string WindowTextOf(std::string_view name) {
        wchar_t text[256] = {};
        GetWindowTextW(H(name), text, 256);
        return WideToUtf8(text);
    }

    std::string StatusText(std::string_view name) {
        HWND bar = H(name);
        wchar_t text[256] = {};
        if (LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0)) >= 256) return "(too long)";
        SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        return WideToUtf8(text);
    }

    // The list's cells as the list view holds them, row after row.
    std::vector<std::vector<std::string>> Cells(std::string_view name) {
        HWND list = H(name);
        const int columns = static_cast<int>(
            SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)),
                         HDM_GETITEMCOUNT, 0, 0));
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++row) {
            rows.emplace_back();
            for (int column = 0; column < columns; ++column) {
                wchar_t text[256] = {};
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = text;
                item.cchTextMax = 256;
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(&item));
                rows.back().push_back(WideToUtf8(text));
            }
        }
        return rows;
    }

    // A click on a tab: the selection, and the notification that the click sends the parent.
    void SelectTab(std::string_view tabName, int page) {
        HWND tab = H(tabName);
        SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
        NMHDR header{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)),
                     static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(GetParent(tab), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    void SelectRow(std::string_view name, int row) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = 0;
        SendMessageW(H(name), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(H(name), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
    }

    // The right-click's WM_CONTEXTMENU on the list, with `item` to be chosen from the menu.
    void Choose(std::string_view list, std::string_view item) {
        choice_ = item;
        RECT place;
        GetWindowRect(H(list), &place);
        SendMessageW(H(list), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(H(list)),
                     MAKELPARAM(place.left + 20, place.top + 40));
    }

    void LogIn() {
        // The created event has fetched the captcha: its digits are the site's for our cookie.
        ASSERT_TRUE(WaitFor([&] {
            return SendMessageW(H(kCaptchaBox.name), STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        })) << "no captcha picture";
        const WebResponse digits = WebRequest(SiteAddress() + "/__test/captcha");
        ASSERT_TRUE(digits.Answered()) << digits.failure;
        Type(kAccountBox.name, "demo");
        Type(kPasswordBox.name, "demo123");
        Type(kCaptchaTextBox.name, std::string(digits.body.begin(), digits.body.end()));
        EXPECT_EQ(WindowTextOf(kPasswordBox.name).size(), 7u);
        // Enter in the captcha box clicks 登录.
        SetFocus(H(kCaptchaTextBox.name));
        PostMessageW(H(kCaptchaTextBox.name), WM_KEYDOWN, VK_RETURN, 1);
        EXPECT_EQ(NextMessage(), "登录成功");
    }

    // Updates the period of page `index` from its popup menu; true when the update finished.
    bool Update(int index) {
        const RankPeriod& period = kRankPeriods[index];
        SelectTab(kMainTabs.name, 1);
        SelectTab(kPeriodTabs.name, index);
        window_->Status(kRankStatusBar).SetText(Text());
        Choose(period.page.shownList.name, period.page.updateItem.text);
        return WaitFor(
            [&] { return StatusText(kRankStatusBar.name) == std::string(period.endStatus); },
            30000);
    }

    std::filesystem::path folder_;
    std::unique_ptr<Win32Desk> desk_;
    Win32Window* window_ = nullptr;
    std::vector<std::string> messages_;
    std::string choice_;
};

TEST_F(Win32WindowTest, LogInUpdateEveryPeriodGrantCheckAndRemove) {
    LogIn();
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(Update(index)) << StatusText(kRankStatusBar.name);
        const auto rows = Cells(kRankPeriods[index].page.shownList.name);
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0][0], "第一名");
        EXPECT_EQ(rows[9][0], "第十名");
    }
    const auto week = Cells(kWeekPeriod.page.shownList.name);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(week[row][1], "观众" + std::to_string(row + 1));
        EXPECT_EQ(week[row][2], std::to_string(100 * (12 - row)));
    }

    SelectRow(kWeekPeriod.page.shownList.name, 1);
    Choose(kWeekPeriod.page.shownList.name, "&赐予房管");
    EXPECT_EQ(NextMessage(), "谢主隆恩！！！");

    SelectTab(kMainTabs.name, 2);
    Choose(kRosterList.name, "检查后宫");
    ASSERT_TRUE(WaitFor([&] { return StatusText(kRosterStatus.name) == "后宫检查完毕！"; }));
    const auto roster = Cells(kRosterList.name);
    int granted = -1;
    for (std::size_t row = 0; row < roster.size(); ++row) {
        if (roster[row][1] == "观众2") granted = static_cast<int>(row);
    }
    ASSERT_GE(granted, 0);
    SelectRow(kRosterList.name, granted);
    Choose(kRosterList.name, "打入冷宫");
    EXPECT_EQ(NextMessage(), "打入冷宫成功！请重新检查后宫！");
    Choose(kRosterList.name, "检查后宫");
    ASSERT_TRUE(WaitFor([&] { return Cells(kRosterList.name).size() == roster.size() - 1; }));
}

// Tab walks the controls of the page shown in the layout's order, never onto an off-view one;
// Ctrl+C in a list copies its rows.
TEST_F(Win32WindowTest, Keyboard) {
    std::map<HWND, std::string> names;
    for (std::string_view name :
         {kMainTabs.name, kAccountBox.name, kPasswordBox.name, kLoginButton.name,
          kCaptchaTextBox.name, kIntervalBox.name, kPeriodBox.name, kRefreshSwitch.name,
          kStatusBarSwitch.name, kSkinBox.name, kSkinButton.name}) {
        names[H(name)] = name;
    }
    // Tab from the tab control until a control comes round again.
    std::string walked;
    std::set<HWND> seen;
    for (HWND at = H(kMainTabs.name); at && seen.insert(at).second;
         at = GetNextDlgTabItem(window_->Frame(), at, FALSE)) {
        walked += (names.count(at) ? names[at] : "(another control)") + " ";
    }
    EXPECT_EQ(walked, "选择夹1 编辑框1 编辑框2 按钮4 编辑框3 组合框2 组合框3 选择框1 选择框3 ");

    window_->List(kWeekPeriod.page.shownList)
        .SetRows({{Utf8ToAnsi("第一名"), "a\tb", "3"}, {Utf8ToAnsi("第二名"), "c", "2"}});
    const auto copy = [&] {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(H(kWeekPeriod.page.shownList.name), WM_KEYDOWN, 'C', 1);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        std::string copied;
        if (!OpenClipboard(window_->Frame())) return copied;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            copied = WideToUtf8(static_cast<const wchar_t*>(GlobalLock(data)));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return copied;
    };
    // No row selected: every row; a tab inside a cell becomes a blank.
    EXPECT_EQ(copy(), "第一名\ta b\t3\r\n第二名\tc\t2\r\n");
    SelectRow(kWeekPeriod.page.shownList.name, 1);
    EXPECT_EQ(copy(), "第二名\tc\t2\r\n");
}

TEST_F(Win32WindowTest, ATickOfTheRefreshTimerUpdatesThePeriodChosen) {
    LogIn();
    HWND period = H(kPeriodBox.name);
    SendMessageW(period, CB_SETCURSEL, 3, 0);  // 季度排名
    SendMessageW(GetParent(period), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(period), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(period));
    SendMessageW(H(kRefreshSwitch.name), BM_CLICK, 0, 0);
    EXPECT_EQ(StatusText(kRankStatusBar.name), "已开启定时更新");
    ASSERT_GT(window_->Clock(kRefreshTimer).Period(), 0);
    EXPECT_TRUE(Cells(kQuarterPeriod.page.shownList.name).empty());
    SendMessageW(window_->Frame(), WM_TIMER, window_->TimerMessageId(kRefreshTimer), 0);
    ASSERT_TRUE(WaitFor([&] { return StatusText(kRankStatusBar.name) == "更新完毕！"; }, 30000));
    EXPECT_EQ(Cells(kQuarterPeriod.page.shownList.name).size(), 10u);
    EXPECT_TRUE(Cells(kDayPeriod.page.shownList.name).empty());
}

// Closing while an update runs: the workers end within the grace, the close returns and the
// frame is gone.
TEST_F(Win32WindowTest, ClosingDuringAnUpdate) {
    LogIn();
    SelectTab(kMainTabs.name, 1);
    Choose(kDayPeriod.page.shownList.name, std::string(kDayPeriod.page.updateItem.text));
    ASSERT_TRUE(WaitFor([&] { return !StatusText(kRankStatusBar.name).empty(); }));
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(window_->Frame(), WM_CLOSE, 0, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(window_->Closed());
    // Within the workers' grace of three seconds.
    EXPECT_LT(took, std::chrono::milliseconds(3500))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // The frame is gone.
    EXPECT_FALSE(IsWindow(window_->Frame()));
    desk_.reset();
}

// Closing, with two WM_CLOSE posted as a double click on the close box does, while a worker
// waits for a site that holds every page back: the transfers are aborted, so the close ends
// long before the workers' grace, and the program's end does not wait for the site either.
TEST_F(Win32WindowTest, ClosingWhileTheSiteHoldsItsPages) {
    struct Case {
        const char* name;
        ListId list;
        std::string_view item;
    };
    const Case cases[] = {
        {"day update", kDayPeriod.page.shownList, kDayPeriod.page.updateItem.text},
        {"week update", kWeekPeriod.page.shownList, kWeekPeriod.page.updateItem.text},
        {"month update", kMonthPeriod.page.shownList, kMonthPeriod.page.updateItem.text},
        {"quarter update", kQuarterPeriod.page.shownList, kQuarterPeriod.page.updateItem.text},
        {"roster check", kRosterList, kRosterCheckItem.text},
    };
    const auto post = [](const char* path, std::string_view body) {
        AllowTransfers();
        const WebResponse reply = WebRequest(SiteAddress() + path, kPost, Text(body));
        return reply.Answered() && reply.httpStatus == 200;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window_) Start();
        LogIn();
        ASSERT_TRUE(post("/__test/faults", R"({"delayMs":30000})"));
        Choose(c.list.name, std::string(c.item));
        window_->Wait(300);  // the worker's first request is under way
        PostMessageW(window_->Frame(), WM_CLOSE, 0, 0);
        PostMessageW(window_->Frame(), WM_CLOSE, 0, 0);
        const auto start = std::chrono::steady_clock::now();
        window_->Wait(1);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(window_->Closed());
        EXPECT_FALSE(IsWindow(window_->Frame()));
        EXPECT_LT(took, std::chrono::milliseconds(kWorkerGrace))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        const auto end = std::chrono::steady_clock::now();
        desk_.reset();
        window_ = nullptr;
        EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(1));
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        messages_.clear();
        ASSERT_TRUE(post("/__test/faults/clear", ""));
        ClearCookieStore();
        std::filesystem::remove(ProgramFilesIn(folder_).settings);  // the next login types afresh
    }
}

// Nicknames as a hostile site may send them keep their characters through a list and a message
// box: control characters, direction marks, a very long name, a character outside
// the Basic Multilingual Plane. Bytes that are no GB18030 character come back as U+FFFD.
TEST_F(Win32WindowTest, HostileNicknamesKeepTheirCharacters) {
    struct Case {
        const char* name;
        Text nickname;
        Text expected;
    };
    std::string longName;
    for (int i = 0; i < 300; ++i) longName += "观";
    const Case cases[] = {
        {"escape", "a\x1b[31mb", "a\x1b[31mb"},
        {"direction marks", Utf8ToAnsi("\u202Eabc\u200F观众"), Utf8ToAnsi("\u202Eabc\u200F观众")},
        {"300 characters", Utf8ToAnsi(longName), Utf8ToAnsi(longName)},
        {"outside the BMP", Utf8ToAnsi("A\U0001F600"), Utf8ToAnsi("A\U0001F600")},
        {"no GB18030 character", "a\xFF\x81", "a" + Utf8ToAnsi("\uFFFD\uFFFD")},
    };
    ListView& list = window_->List(kDayPeriod.page.shownList);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.SetRows({{"x", c.nickname, "100"}});
        EXPECT_EQ(list.Cell(0, 1), c.expected);
        ASSERT_EQ(list.Rows().size(), 1u);
        EXPECT_EQ(list.Rows()[0][1], c.expected);
        window_->ShowMessage(c.nickname);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_.front(), AnsiToUtf8(c.expected));
        messages_.clear();
    }
}

TEST_F(Win32WindowTest, SettingsAreWrittenAtCloseAndReadAtStart) {
    Type(kAccountBox.name, "小明");
    SendMessageW(window_->Frame(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(window_->Closed());
    EXPECT_FALSE(IsWindow(window_->Frame()));
    ASSERT_TRUE(std::filesystem::exists(ProgramFilesIn(folder_).settings));
    Start();
    EXPECT_EQ(WindowTextOf(kAccountBox.name), "小明");
}

// A left press on an edit box, a combo box (its field or its arrow), a list or a status bar is
// its click, as in the Qt window; a right press is not.
TEST_F(Win32WindowTest, ALeftPressClicksEditAndComboBoxesListsAndStatusBars) {
    int clicks = 0;
    const auto count = [&] { ++clicks; };
    window_->Edit(kAccountBox).SetClickHandler(count);
    window_->Combo(kPeriodBox).SetClickHandler(count);
    window_->List(kDayPeriod.page.shownList).SetClickHandler(count);
    window_->Status(kRosterStatus).SetClickHandler(count);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof(combo);
    ASSERT_TRUE(GetComboBoxInfo(H(kPeriodBox.name), &combo));
    struct Case {
        const char* what;
        HWND hwnd;
        UINT press;
        UINT release;
        int clicks;
    };
    const Case cases[] = {
        {"edit box", H(kAccountBox.name), WM_LBUTTONDOWN, WM_LBUTTONUP, 1},
        {"edit box, right", H(kAccountBox.name), WM_RBUTTONDOWN, 0, 0},
        {"combo box's field", combo.hwndItem, WM_LBUTTONDOWN, WM_LBUTTONUP, 1},
        {"combo box's arrow", H(kPeriodBox.name), WM_LBUTTONDOWN, WM_LBUTTONUP, 1},
        {"list", H(kDayPeriod.page.shownList.name), WM_LBUTTONDOWN, WM_LBUTTONUP, 1},
        {"status bar", H(kRosterStatus.name), WM_LBUTTONDOWN, WM_LBUTTONUP, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        RECT area;
        GetClientRect(c.hwnd, &area);
        const LPARAM at = MAKELPARAM(area.right - 4, area.bottom / 2);
        // The release first in the queue: a list waits for it in its drag loop. (An edit box's
        // right release would open its own context menu.)
        if (c.release) PostMessageW(c.hwnd, c.release, 0, at);
        SendMessageW(c.hwnd, c.press, c.press == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at);
        window_->Wait(20);
        if (c.hwnd == H(kPeriodBox.name)) SendMessageW(c.hwnd, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

// The status bars of the ranking and administrators pages lie over the lower edge of the tab
// control or list beside them, where the form places them, as in the Qt window: the point in the
// middle of each is the bar's, and the bar lies inside the window's client area. (The ranking's
// bar shows once its switch is on.)
TEST_F(Win32WindowTest, StatusBarsShowOverTheirPages) {
    SendMessageW(H(kStatusBarSwitch.name), BM_CLICK, 0, 0);
    struct Case {
        int page;
        std::string_view bar;
    };
    const Case cases[] = {{1, kRankStatusBar.name}, {2, kRosterStatus.name}};
    for (const Case& c : cases) {
        SelectTab(kMainTabs.name, c.page);
        HWND bar = H(c.bar);
        EXPECT_TRUE(IsWindowVisible(bar)) << c.bar;
        RECT place;
        GetWindowRect(bar, &place);
        EXPECT_EQ(WindowFromPoint({(place.left + place.right) / 2, (place.top + place.bottom) / 2}),
                  bar)
            << c.bar << ": another control lies over it";
        RECT client;
        GetClientRect(window_->Frame(), &client);
        MapWindowPoints(nullptr, window_->Frame(), reinterpret_cast<POINT*>(&place), 2);
        EXPECT_GE(place.top, client.top) << c.bar;
        EXPECT_LE(place.bottom, client.bottom) << c.bar << ": cut off at the window's bottom";
    }
}

// Not a check by itself: the room flows through this window, written to the file that
// ROOMDESK_TRANSCRIPT names, which scripts/windows-test.sh compares with the Qt window's.
TEST_F(Win32WindowTest, RoomFlowsTranscript) {
    const char* transcript = std::getenv("ROOMDESK_TRANSCRIPT");
    if (!transcript) GTEST_SKIP() << "ROOMDESK_TRANSCRIPT names no file";
    std::vector<std::string> shown;
    window_->SetMessageBoxShower([&](HWND, const std::wstring& text, const std::wstring& caption) {
        shown.push_back(WideToUtf8(caption) + "|" + WideToUtf8(text));
    });
    using Test = std::remove_reference_t<decltype(*this)>;
    class Hands final : public WindowHands {
    public:
        Hands(Test& test, std::vector<std::string>& shown) : t_(test), shown_(shown) {}
        Window& Toolkit() override { return *t_.window_; }
        bool CaptchaShown() override {
            return SendMessageW(t_.H(kCaptchaBox.name), STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        }
        void Type(std::string_view box, std::string_view text) override { t_.Type(box, text); }
        void Click(std::string_view button) override { SendMessageW(t_.H(button), BM_CLICK, 0, 0); }
        void ShowPage(std::string_view tabs, int page) override { t_.SelectTab(tabs, page); }
        void SelectRow(std::string_view list, int row) override { t_.SelectRow(list, row); }
        void Choose(std::string_view list, std::string_view item) override {
            t_.Choose(list, item);
        }
        std::vector<std::vector<std::string>> Rows(std::string_view list) override {
            return t_.Cells(list);
        }
        std::string StatusText(std::string_view bar) override { return t_.StatusText(bar); }
        std::vector<std::string> TakeMessages() override { return std::exchange(shown_, {}); }
        bool WaitFor(const std::function<bool()>& done, int ms) override {
            return t_.WaitFor(done, ms);
        }

    private:
        Test& t_;
        std::vector<std::string>& shown_;
    } hands(*this, shown);
    const std::string written = RunRoomFlows(hands, SiteAddress());
    std::ofstream out(std::filesystem::path(transcript), std::ios::binary);
    out << written;
    EXPECT_TRUE(out.good()) << transcript;
}

// The real MessageBoxW, answered through a CBT hook; the real TrackPopupMenu, its item chosen
// by its '&' letter.
HHOOK hook = nullptr;
std::vector<std::string> boxes;

LRESULT CALLBACK AnswerBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const auto dialog = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(dialog, name, 16);
        if (std::wstring(name) == L"#32770") {
            wchar_t text[256] = {};
            wchar_t caption[64] = {};
            GetDlgItemTextW(dialog, 0xFFFF, text, 256);
            GetWindowTextW(dialog, caption, 64);
            boxes.push_back(WideToUtf8(caption) + "|" + WideToUtf8(text));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

std::vector<std::string> menuSeen;

void CALLBACK PressMenuLetter(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu) return;
    KillTimer(nullptr, timer);
    const auto items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(items); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(items, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        menuSeen.push_back(WideToUtf8(text));
    }
    PostMessageW(menu, WM_CHAR, L'赐', 1);  // the letter after the '&' of "&赐予房管"
}

TEST_F(Win32WindowTest, TheRealMessageBoxAndPopupMenu) {
    LogIn();
    ASSERT_TRUE(Update(1));
    window_->SetMessageBoxShower(nullptr);
    window_->SetMenuChooser(nullptr);
    hook = SetWindowsHookExW(WH_CBT, AnswerBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    window_->ShowMessage(Utf8ToAnsi("你好，房管"));
    EXPECT_EQ(boxes, std::vector<std::string>{"信息：|你好，房管"});

    boxes.clear();
    SelectRow(kWeekPeriod.page.shownList.name, 2);
    SetTimer(nullptr, 0, 50, PressMenuLetter);
    RECT place;
    GetWindowRect(H(kWeekPeriod.page.shownList.name), &place);
    SendMessageW(H(kWeekPeriod.page.shownList.name), WM_CONTEXTMENU,
                 reinterpret_cast<WPARAM>(H(kWeekPeriod.page.shownList.name)),
                 MAKELPARAM(place.left + 20, place.top + 40));
    EXPECT_EQ(menuSeen, (std::vector<std::string>{"&更新排名", "&赐予房管"}));
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(boxes, std::vector<std::string>{"信息：|谢主隆恩！！！"});
}

}  // namespace
}  // namespace roomdesk

namespace roomdesk {
namespace {

// The rows of the control's client area in which its own painting puts dark (text) pixels, as
// the first and one past the last; {0, 0} when it paints none.
std::pair<int, int> InkedRows(HWND hwnd) {
    RECT area;
    GetClientRect(hwnd, &area);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, area.right, area.bottom};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    std::pair<int, int> rows{0, 0};
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) {
            const COLORREF pixel = GetPixel(memory, x, y);
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) >= 3 * 96) continue;
            if (rows.second == 0) rows.first = y;
            rows.second = y + 1;
            break;
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rows;
}

// Every label the owner sees shows its text on one line, in the middle of its height, as the Qt
// window does, even where the form gives the label less width than the message font needs.
TEST_F(Win32WindowTest, LabelsShowTheirTextOnOneLine) {
    int labels = 0;
    for (const ControlSpec& shape : MainWindowLayout().controls) {
        if (shape.kind != ControlKind::Label || !shape.visible || shape.offView) continue;
        ++labels;
        HWND hwnd = H(shape.name);
        HDC dc = GetDC(hwnd);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        RECT area;
        GetClientRect(hwnd, &area);
        const auto [first, last] = InkedRows(hwnd);
        EXPECT_LT(first, last) << shape.name << ": no text drawn";
        EXPECT_LE(last - first, metrics.tmHeight) << shape.name << ": the text takes two lines";
        // Centred: the space above the text and the space below differ by a few pixels at most.
        EXPECT_LE(std::abs(first - (area.bottom - last)), metrics.tmHeight / 2)
            << shape.name << ": the text is not in the middle of the label";
    }
    EXPECT_GT(labels, 0);
}

// The colour that the control's own painting gives the pixel at `at` of its client area.
COLORREF PixelOf(HWND hwnd, POINT at) {
    RECT area;
    GetClientRect(hwnd, &area);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    const COLORREF pixel = GetPixel(memory, at.x, at.y);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixel;
}

COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The window starts in skin 17, as the Qt window does, and draws its parts in that skin's
// palette: the table the Qt style sheets are made from. A number outside the skins keeps it.
TEST_F(Win32WindowTest, StartsInSkinSeventeenFromThePaletteTable) {
    const auto expect = [&](int n) {
        const skin::Palette& palette = *skin::FindPalette(n);
        HWND tabs = H(kMainTabs.name);
        RECT tab;
        SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
        RECT tabArea;
        GetClientRect(tabs, &tabArea);
        RECT button;
        GetClientRect(H(kLoginButton.name), &button);
        HWND header = reinterpret_cast<HWND>(
            SendMessageW(H(kDayPeriod.page.shownList.name), LVM_GETHEADER, 0, 0));
        struct Case {
            const char* part;
            HWND hwnd;
            POINT at;
            std::uint32_t colour;
        };
        const Case cases[] = {
            {"label", H(kAccountLabel.name), {1, 1}, palette.background},
            {"button", H(kLoginButton.name), {button.right / 2, 3}, palette.accent},
            {"selected tab", tabs, {tab.left + 3, tab.top + 3}, palette.accent},
            {"page", tabs, {tabArea.right - 4, tabArea.bottom - 4}, palette.background},
            {"list header", header, {2, 2}, skin::Mix(palette.background, palette.accent, 18)},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(PixelOf(c.hwnd, c.at), Ref(c.colour)) << "skin " << n << ": " << c.part;
        }
    };
    expect(17);
    window_->ApplySkin(0);
    expect(17);
    window_->ApplySkin(1);
    expect(1);
}

// The screen, on which the window is the only thing drawn, as a 24-bit BMP file; the script crops
// the black around the window. (The screen's pixels at the window's rectangle lie off by the frame
// that no window manager draws.)
bool SavePicture(const std::filesystem::path& file) {
    GdiFlush();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
    std::string bits(stride * static_cast<DWORD>(height), '\0');
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), bits.data(),
              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + static_cast<DWORD>(bits.size());
    FILE* out = _wfopen(file.c_str(), L"wb");
    if (!out) return false;
    const bool written = std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                         std::fwrite(&info, sizeof(info), 1, out) == 1 &&
                         std::fwrite(bits.data(), 1, bits.size(), out) == bits.size();
    return std::fclose(out) == 0 && written;
}

// Not a check: the pictures of the three pages for the documentation, taken when
// ROOMDESK_PICTURES names a folder (scripts/windows-test.sh).
TEST_F(Win32WindowTest, PicturesOfThePages) {
    const char* folder = std::getenv("ROOMDESK_PICTURES");
    if (!folder) GTEST_SKIP() << "ROOMDESK_PICTURES names no folder";
    const std::filesystem::path pictures(folder);
    const auto picture = [&](const char* name) {
        RedrawWindow(window_->Frame(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        window_->Wait(1000);
        EXPECT_TRUE(SavePicture(pictures / name));
    };
    LogIn();
    // The ranking's status bar shown, as in the Qt window's pictures.
    SendMessageW(H(kStatusBarSwitch.name), BM_CLICK, 0, 0);
    ASSERT_TRUE(Update(1));
    picture("ranking.bmp");
    SelectRow(kWeekPeriod.page.shownList.name, 1);
    Choose(kWeekPeriod.page.shownList.name, "&赐予房管");
    EXPECT_EQ(NextMessage(), "谢主隆恩！！！");
    SelectTab(kMainTabs.name, 2);
    Choose(kRosterList.name, "检查后宫");
    ASSERT_TRUE(WaitFor([&] { return StatusText(kRosterStatus.name) == "后宫检查完毕！"; }));
    picture("administrators.bmp");
    SelectTab(kMainTabs.name, 0);
    picture("settings.bmp");
}

// A white PNG of `width` x `height` grey pixels.
std::string WhitePng(std::uint32_t width, std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    const std::string pixels(std::size_t{width} * height, '\xFF');
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string png(size, '\0');
    png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
    png.resize(size);
    return png;
}

TEST(Win32PictureTest, APictureLargerThanACaptchaCanBeIsNotDecoded) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        bool decoded;
    } cases[] = {{120, 48, true}, {1000, 1000, true}, {1001, 4, false}, {4, 1001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string png = WhitePng(c.width, c.height);
        ASSERT_FALSE(png.empty());
        HBITMAP bitmap = DecodePng(png);
        EXPECT_EQ(bitmap != nullptr, c.decoded);
        if (bitmap) DeleteObject(bitmap);
    }
}

}  // namespace
}  // namespace roomdesk
