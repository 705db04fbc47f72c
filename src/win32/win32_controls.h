// The toolkit's controls over Win32 and comctl32 windows. Every operation goes through the
// window's thread (win32_thread.h), so any thread may call it; texts cross as Text and become
// UTF-16 only in the calls to Win32 (win32_text.h). The adapters are made on the window's thread
// and hold handlers that run there.
#pragma once

#include <functional>

#include "toolkit/controls.h"
#include "toolkit/window_calls.h"
#include "win32/windows_api.h"

namespace roomdesk {

// What the window's message dispatch calls when the user clicks a control.
class Clickable {
public:
    virtual ~Clickable() = default;
    // Window's thread: runs the click handler, if any.
    virtual void Clicked() = 0;
};

// The common operations over a window handle. Visible and enabled report the control's own state,
// as last asked: a control on a page that is not shown is still visible.
template <class Interface>
class Win32ControlBase : public Interface, public Clickable {
public:
    void SetVisible(bool visible) override {
        thread_.Run([&] { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); });
    }
    bool IsVisible() const override {
        return thread_.Run([&] { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; });
    }
    void SetEnabled(bool enabled) override {
        thread_.Run([&] { EnableWindow(hwnd_, enabled); });
    }
    bool IsEnabled() const override {
        return thread_.Run([&] { return IsWindowEnabled(hwnd_) != FALSE; });
    }
    void SetClickHandler(std::function<void()> handler) override {
        thread_.Run([&] { click_ = std::move(handler); });
    }
    void Clicked() override {
        const std::function<void()> handler = click_;  // the handler may replace itself
        if (handler) handler();
    }
    HWND Handle() const { return hwnd_; }

protected:
    Win32ControlBase(WindowCalls& thread, HWND hwnd) : thread_(thread), hwnd_(hwnd) {}

    WindowCalls& thread_;
    const HWND hwnd_;

private:
    std::function<void()> click_;
};

// A button, a label, a tab control: nothing beyond the common operations.
class Win32Control final : public Win32ControlBase<Control> {
public:
    Win32Control(WindowCalls& thread, HWND hwnd) : Win32ControlBase(thread, hwnd) {}
};

// A report-mode list view; its cells are the control's own item texts.
class Win32ListView final : public Win32ControlBase<ListView> {
public:
    Win32ListView(WindowCalls& thread, HWND hwnd, int columns);

    int AppendRow() override;
    int RowCount() const override;
    int ColumnCount() const override { return columns_; }
    void SetCell(int row, int column, const Text& text) override;
    Text Cell(int row, int column) const override;
    void DeleteAllRows() override;
    int SelectedRow() const override;
    ViewMode Mode() const override { return ViewMode::Report; }
    std::vector<Row> Rows() const override;
    std::vector<Text> Column(int column) const override;
    void SetRows(std::vector<Row> rows) override;
    void SetCells(std::vector<Text> cells, int cellsPerRow) override;
    int AppendRows(std::vector<Row> rows) override;

    // Window's thread: the text that the copy keys put on the clipboard (CopiedRowsText).
    std::wstring CopyText() const;

private:
    int Count() const;
    Text ReadCell(int row, int column) const;
    void WriteCell(int row, int column, const Text& text);
    void AppendItems(const std::vector<Row>& rows, std::size_t first);

    const int columns_;
};

class Win32StatusBar final : public Win32ControlBase<StatusBar> {
public:
    Win32StatusBar(WindowCalls& thread, HWND hwnd) : Win32ControlBase(thread, hwnd) {}
    void SetText(const Text& text) override;
    Text GetText() const override;
};

class Win32EditBox final : public Win32ControlBase<EditBox> {
public:
    Win32EditBox(WindowCalls& thread, HWND hwnd) : Win32ControlBase(thread, hwnd) {}
    void SetText(const Text& text) override;
    Text GetText() const override;
};

// A drop-down combo box with an edit field; each item's value is its item data. The field and
// the selection agree: a text typed or set that equals no item leaves no item selected.
class Win32ComboBox final : public Win32ControlBase<ComboBox> {
public:
    Win32ComboBox(WindowCalls& thread, HWND hwnd) : Win32ControlBase(thread, hwnd) {}
    void SetText(const Text& text) override;
    Text GetText() const override;
    bool SelectByText(const Text& prefix) override;
    int SelectedIndex() const override;
    int ItemCount() const override;
    Text ItemText(int index) const override;
    int ItemValue(int index) const override;

    // Window's thread: the user has typed in the field (CBN_EDITCHANGE).
    void FieldEdited();

private:
    // Window's thread: puts `text` in the field and selects the item equal to it, if any.
    void SetField(const std::wstring& text);
    std::wstring ReadItem(int index) const;
};

class Win32CheckBox final : public Win32ControlBase<CheckBox> {
public:
    Win32CheckBox(WindowCalls& thread, HWND hwnd) : Win32ControlBase(thread, hwnd) {}
    void SetChecked(bool checked) override;
    bool IsChecked() const override;
};

// A static control that shows the PNG as a bitmap, at its own size from the top left.
class Win32PictureBox final : public Win32ControlBase<PictureBox> {
public:
    Win32PictureBox(WindowCalls& thread, HWND hwnd) : Win32ControlBase(thread, hwnd) {}
    ~Win32PictureBox() override;
    void SetPicture(const Bytes& image) override;

private:
    HBITMAP bitmap_ = nullptr;  // window's thread only
};

// A timer of the window's frame: WM_TIMER with its id reaches Tick().
class Win32Timer final : public Timer {
public:
    // Starts when `period` is above 0.
    Win32Timer(WindowCalls& thread, HWND owner, UINT_PTR id, int period);
    void SetPeriod(int ms) override;
    int Period() const override;
    void SetTickHandler(std::function<void()> handler) override;

    // Window's thread: the timer has fired.
    void Tick();
    UINT_PTR Id() const { return id_; }

private:
    WindowCalls& thread_;
    const HWND owner_;
    const UINT_PTR id_;
    int period_ = 0;  // window's thread only
    std::function<void()> tick_;
};

// The picture that PNG bytes hold as a top-down 24-bit DIB section; null when the bytes are empty,
// no PNG, or larger than a captcha by their header (FitsCaptcha).
HBITMAP DecodePng(const Bytes& image);

}  // namespace roomdesk
