/*
 * Adapts the toolkit's controls to Win32 windows: each public method hands its work to the
 * window's thread through thread_.Run, and the private helpers (Count, ReadCell, WriteCell,
 * AppendItems, ReadItem, SetField) send messages directly, so they are only called from inside
 * such a run or from the window's own message handling. Texts become UTF-16 only at each message
 * and turn back into Text on the way out. The picture box decodes PNG bytes with libpng's
 * simplified API into a DIB section that it owns and replaces. The timer keeps its period on the
 * window's thread, so Tick can drop a WM_TIMER still queued after the timer stopped.
 */
#include "win32/win32_controls.h"

#include <png.h>

#include <algorithm>
#include <iterator>

#include "liststore/copied_rows.h"
#include "login/captcha_size.h"
#include "win32/win32_text.h"

namespace roomdesk {

namespace {

// The text of a window, whatever its length.
std::wstring WindowText(HWND hwnd) {
    // GetWindowTextLengthW leaves out the terminator, so one more character is allocated; resizing
    // to the count GetWindowTextW copied drops the terminator and any slack when the length was an
    // overestimate.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

// --- List view -------------------------------------------------------------------------------

Win32ListView::Win32ListView(WindowCalls& thread, HWND hwnd, int columns)
    : Win32ControlBase(thread, hwnd), columns_(columns) {}

int Win32ListView::Count() const {
    return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
}

Text Win32ListView::ReadCell(int row, int column) const {
    // A row or column out of range gives the empty Text without sending any message.
    if (row < 0 || row >= Count() || column < 0 || column >= columns_) return Text();
    std::wstring buffer(64, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        // LVM_GETITEMTEXTW copies at most cchTextMax - 1 characters and returns how many it
        // copied, so a full buffer cannot tell a text that just fits from a cut one.
        const auto copied = static_cast<std::size_t>(SendMessageW(
            hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // Only a copy that left room to spare is surely whole: with 64 characters, 62 copied
        // passes (63 < 64), while 63 copied may be cut.
        if (copied + 1 < buffer.size()) {
            buffer.resize(copied);
            return FromWide(buffer);
        }
        // Doubles the buffer and asks again (64, 128, 256...) until the text fits with a character
        // to spare.
        buffer.resize(buffer.size() * 2);
    }
}

// No bounds check here: SetCell checks first, and the other callers pass rows that exist or were
// just inserted.
void Win32ListView::WriteCell(int row, int column, const Text& text) {
    std::wstring wide = ToWide(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

int Win32ListView::AppendRow() {
    return thread_.Run(
        [&] {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            // Inserting at the current count puts the row last; the returned index is -1 when the
            // insert fails, and its sub-item texts stay empty until SetCell.
            item.iItem = Count();
            // LVITEMW's pszText is non-const; the insert only reads the text.
            item.pszText = const_cast<wchar_t*>(L"");
            return static_cast<int>(
                SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        },
        -1);
}

int Win32ListView::RowCount() const {
    return thread_.Run([&] { return Count(); });
}

void Win32ListView::SetCell(int row, int column, const Text& text) {
    thread_.Run([&] {
        // A cell out of range is ignored rather than reported.
        if (row >= 0 && row < Count() && column >= 0 && column < columns_) {
            WriteCell(row, column, text);
        }
    });
}

Text Win32ListView::Cell(int row, int column) const {
    return thread_.Run([&] { return ReadCell(row, column); });
}

void Win32ListView::DeleteAllRows() {
    thread_.Run([&] { SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0); });
}

int Win32ListView::SelectedRow() const {
    return thread_.Run(
        [&] {
            // Searching from -1 starts at the first row, so this gives the lowest selected row, or
            // -1 when none is selected.
            return static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                 MAKELPARAM(LVNI_SELECTED, 0)));
        },
        -1);
}

std::vector<ListView::Row> Win32ListView::Rows() const {
    return thread_.Run([&] {
        // Count and every cell are read in one run on the window's thread; each row has exactly
        // columns_ cells.
        std::vector<Row> rows(static_cast<std::size_t>(Count()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].reserve(static_cast<std::size_t>(columns_));
            for (int column = 0; column < columns_; ++column) {
                rows[i].push_back(ReadCell(static_cast<int>(i), column));
            }
        }
        return rows;
    });
}

std::vector<Text> Win32ListView::Column(int column) const {
    return thread_.Run([&] {
        std::vector<Text> cells;
        // An invalid column gives an empty vector.
        if (column < 0 || column >= columns_) return cells;
        const int count = Count();
        cells.reserve(static_cast<std::size_t>(count));
        for (int row = 0; row < count; ++row) cells.push_back(ReadCell(row, column));
        return cells;
    });
}

// Each row of rows[first..] is inserted at the end; a failed insert stops the loop and keeps the
// rows added so far. Cells past columns_ are dropped, and a short row leaves its remaining
// sub-items empty.
void Win32ListView::AppendItems(const std::vector<Row>& rows, std::size_t first) {
    for (std::size_t i = first; i < rows.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = Count();
        item.pszText = const_cast<wchar_t*>(L"");
        const int row = static_cast<int>(
            SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0) return;
        const int cells = std::min(columns_, static_cast<int>(rows[i].size()));
        for (int column = 0; column < cells; ++column) WriteCell(row, column, rows[i][column]);
    }
}

void Win32ListView::SetRows(std::vector<Row> rows) {
    thread_.Run([&] {
        // Redrawing is off while the many messages run, then turned back on with a full invalidate
        // so the list repaints once.
        SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
        // Rows that stay are rewritten in place, so a selected row that still exists stays
        // selected; the rest go or are added.
        const int keep = std::min(Count(), static_cast<int>(rows.size()));
        for (int row = 0; row < keep; ++row) {
            const Row& cells = rows[static_cast<std::size_t>(row)];
            for (int column = 0; column < columns_; ++column) {
                const auto c = static_cast<std::size_t>(column);
                // A row shorter than columns_ gets the empty text in its missing cells, clearing
                // what the old row held there.
                WriteCell(row, column, c < cells.size() ? cells[c] : Text());
            }
        }
        // Deleting from the end keeps the indices of the rows not yet deleted: with 5 rows and
        // keep 3, row 4 goes, then row 3.
        for (int row = Count() - 1; row >= keep; --row) {
            SendMessageW(hwnd_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        }
        // Only the rows beyond those rewritten are added.
        AppendItems(rows, static_cast<std::size_t>(keep));
        SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    });
}

void Win32ListView::SetCells(std::vector<Text> cells, int cellsPerRow) {
    // cellsPerRow below 1 counts as 1. With 7 cells and 3 per row the rows hold 3, 3 and 1 cells;
    // SetRows fills the last row's missing cells with empty text.
    const auto width = static_cast<std::size_t>(std::max(cellsPerRow, 1));
    std::vector<Row> rows;
    for (std::size_t i = 0; i < cells.size(); i += width) {
        // Move iterators take the texts out of `cells` instead of copying them.
        rows.emplace_back(
            std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(i)),
            std::make_move_iterator(
                cells.begin() + static_cast<std::ptrdiff_t>(std::min(i + width, cells.size()))));
    }
    // Splitting runs on the calling thread; only SetRows enters the window's thread.
    SetRows(std::move(rows));
}

int Win32ListView::AppendRows(std::vector<Row> rows) {
    return thread_.Run(
        [&] {
            // The result is the index the first new row gets, taken before inserting; it is
            // returned even if AppendItems stopped early.
            const int first = Count();
            AppendItems(rows, 0);
            return first;
        },
        -1);
}

std::wstring Win32ListView::CopyText() const {
    std::vector<int> selected;
    // Each search starts after the last selected row found, collecting the selected rows in
    // ascending order until -1.
    for (int row = -1;;) {
        row = static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                            MAKELPARAM(LVNI_SELECTED, 0)));
        if (row < 0) break;
        selected.push_back(row);
    }
    // "\r\n": the line break of Windows' clipboard text.
    return ToWide(CopiedRowsText(
        Count(), columns_, selected, [this](int row, int column) { return ReadCell(row, column); },
        "\r\n"));
}

// --- Status bar, edit box, check box ---------------------------------------------------------

void Win32StatusBar::SetText(const Text& text) {
    thread_.Run([&] {
        const std::wstring wide = ToWide(text);
        SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    });
}

Text Win32StatusBar::GetText() const {
    return thread_.Run([&] {
        // SB_GETTEXTLENGTHW puts the length in the low word and the drawing type in the high word.
        const auto length = LOWORD(SendMessageW(hwnd_, SB_GETTEXTLENGTHW, 0, 0));
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(hwnd_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
        // Drops the terminator SB_GETTEXTW wrote into the extra character.
        text.resize(length);
        return FromWide(text);
    });
}

void Win32EditBox::SetText(const Text& text) {
    thread_.Run([&] { SetWindowTextW(hwnd_, ToWide(text).c_str()); });
}

Text Win32EditBox::GetText() const {
    return thread_.Run([&] { return FromWide(WindowText(hwnd_)); });
}

void Win32CheckBox::SetChecked(bool checked) {
    thread_.Run(
        [&] { SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); });
}

bool Win32CheckBox::IsChecked() const {
    // An indeterminate box reads as unchecked, since only BST_CHECKED counts.
    return thread_.Run([&] { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

// --- Picture box -----------------------------------------------------------------------------

HBITMAP DecodePng(const Bytes& image) {
    // Empty bytes give null without calling libpng.
    if (image.empty()) return nullptr;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Only the header is read here, which is enough for the width and height.
    if (!png_image_begin_read_from_memory(&png, image.data(), image.size())) return nullptr;
    // The size is checked before any pixel memory is allocated; png_image_free releases what
    // begin_read set up.
    if (!FitsCaptcha({png.width, png.height})) {
        png_image_free(&png);
        return nullptr;
    }
    // Asking for BGR without alpha makes libpng composite transparent pixels onto `background`.
    png.format = PNG_FORMAT_BGR;  // a DIB's byte order; transparency is put on the face colour
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    png_color background{GetRValue(face), GetGValue(face), GetBValue(face)};
    // A row of width 101 is 303 bytes, rounded up to 304 by (303 + 3) & ~3.
    const auto stride =
        static_cast<png_int_32>((png.width * 3 + 3) & ~3u);  // DIB rows: 4-byte aligned
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(png.width);
    // A negative height makes row 0 the top one, matching the positive stride libpng writes with.
    info.bmiHeader.biHeight = -static_cast<LONG>(png.height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // `bits` points to the pixel memory that belongs to the section and goes away with it.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        png_image_free(&png);
        return nullptr;
    }
    if (!png_image_finish_read(&png, &background, bits, stride, nullptr)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

Win32PictureBox::~Win32PictureBox() {
    if (bitmap_) DeleteObject(bitmap_);
}

void Win32PictureBox::SetPicture(const Bytes& image) {
    thread_.Run([&] {
        // A null bitmap from bytes that fail to decode clears the picture.
        HBITMAP fresh = DecodePng(image);
        RECT place;
        // Only the width and height of the screen rectangle are used.
        GetWindowRect(hwnd_, &place);
        // A static control shows the bitmap it is given but does not own it.
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fresh));
        // Giving it a bitmap resizes the control to the picture: it keeps its own size.
        SetWindowPos(hwnd_, nullptr, 0, 0, place.right - place.left, place.bottom - place.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The old bitmap is deleted only after the control holds the new one, so it never shows a
        // deleted bitmap.
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = fresh;
        InvalidateRect(hwnd_, nullptr, TRUE);
    });
}

// --- Combo box -------------------------------------------------------------------------------

std::wstring Win32ComboBox::ReadItem(int index) const {
    const LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An invalid index gives CB_ERR here and the empty string.
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void Win32ComboBox::SetField(const std::wstring& text) {
    const int count = static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
    int match = -1;
    // Stops at the first item exactly equal to the text, case included.
    for (int i = 0; i < count && match < 0; ++i) {
        if (ReadItem(i) == text) match = i;
    }
    const int current = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    if (match >= 0) {
        // The selection is only set again when it would change or the field differs, so typing
        // that already matches an item keeps the caret where it is.
        if (match != current || WindowText(hwnd_) != text) {
            SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(match), 0);
        }
        return;
    }
    // Leaving the selection empties the field; put the text back where the user was typing.
    DWORD start = 0;
    DWORD end = 0;
    // Saves the caret and selection in the field so typing continues where it was once the text is
    // put back.
    SendMessageW(hwnd_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    if (current >= 0) SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (WindowText(hwnd_) != text) SetWindowTextW(hwnd_, text.c_str());
    SendMessageW(hwnd_, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

// The typed text selects an equal item, or clears the selection and keeps the text.
void Win32ComboBox::FieldEdited() { SetField(WindowText(hwnd_)); }

void Win32ComboBox::SetText(const Text& text) {
    thread_.Run([&] { SetField(ToWide(text)); });
}

Text Win32ComboBox::GetText() const {
    return thread_.Run([&] { return FromWide(WindowText(hwnd_)); });
}

bool Win32ComboBox::SelectByText(const Text& prefix) {
    // Compared as Text, like every window: ToUpper folds ASCII letters only.
    const Text folded = ToUpper(prefix);
    // The prefix is folded once outside the loop; an empty prefix matches the first item. When no
    // item matches, false is returned and the selection stays as it was.
    return thread_.Run([&] {
        const int count = static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            if (ToUpper(FromWide(ReadItem(i))).starts_with(folded)) {
                SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                return true;
            }
        }
        return false;
    });
}

int Win32ComboBox::SelectedIndex() const {
    // CB_GETCURSEL gives CB_ERR, which is -1, when no item is selected.
    return thread_.Run([&] { return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)); },
                       -1);
}

int Win32ComboBox::ItemCount() const {
    return thread_.Run([&] { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); });
}

Text Win32ComboBox::ItemText(int index) const {
    return thread_.Run([&] {
        // A negative index gives the empty Text; one past the items gives it through ReadItem's
        // CB_ERR check.
        if (index < 0) return Text();
        return FromWide(ReadItem(index));
    });
}

int Win32ComboBox::ItemValue(int index) const {
    return thread_.Run(
        [&] {
            // An index out of range gives -1 instead of CB_ERR from CB_GETITEMDATA.
            if (index < 0 || index >= static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)))
                return -1;
            return static_cast<int>(
                SendMessageW(hwnd_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
        },
        -1);
}

// --- Timer -----------------------------------------------------------------------------------

Win32Timer::Win32Timer(WindowCalls& thread, HWND owner, UINT_PTR id, int period)
    : thread_(thread), owner_(owner), id_(id) {
    // SetTimer is called directly because the adapter is made on the window's thread; a period of
    // 0 or less leaves it stopped with period_ 0.
    if (period > 0) {
        period_ = period;
        SetTimer(owner_, id_, static_cast<UINT>(period), nullptr);
    }
}

void Win32Timer::SetPeriod(int ms) {
    thread_.Run([&] {
        if (ms > 0) {
            // SetTimer with an id already running replaces that timer.
            SetTimer(owner_, id_, static_cast<UINT>(ms), nullptr);  // restarts the count
            period_ = ms;
        } else {
            KillTimer(owner_, id_);
            period_ = 0;
        }
    });
}

int Win32Timer::Period() const {
    return thread_.Run([&] { return period_; });
}

void Win32Timer::SetTickHandler(std::function<void()> handler) {
    thread_.Run([&] { tick_ = std::move(handler); });
}

void Win32Timer::Tick() {
    if (period_ <= 0) return;  // a WM_TIMER still queued when the timer stopped
    // The copy keeps the handler alive if it replaces tick_ while it runs.
    const std::function<void()> handler = tick_;
    if (handler) handler();
}

}  // namespace roomdesk
