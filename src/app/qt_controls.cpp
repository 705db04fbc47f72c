/*
 * Implements the toolkit's control interfaces on Qt widgets. Each call runs its body through
 * thread_.Run, which runs the lambda on the window thread and gives back its result. That is why
 * the lambdas capture the call's arguments by reference. AppendItems is the one helper without a
 * Run of its own, and it is called only from inside the Run lambdas of SetRows and AppendRows.
 */
#include "app/qt_controls.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <iterator>
#include <optional>

#include "app/qt_text.h"
#include "login/captcha_size.h"

namespace roomdesk {

QtControl::QtControl(WindowThread& thread, QWidget* widget) : QtControlBase(thread, widget) {}

// --- List view -------------------------------------------------------------------------------

QtListView::QtListView(WindowThread& thread, QTreeWidget* widget) : QtControlBase(thread, widget) {}

// The new row's index is the count minus one, so appending to a list of 4 rows gives index 4.
int QtListView::AppendRow() {
    return thread_.Run(
        [&] {
            list()->addTopLevelItem(new QTreeWidgetItem);
            return list()->topLevelItemCount() - 1;
        },
        -1);
}

int QtListView::RowCount() const {
    return thread_.Run([&] { return list()->topLevelItemCount(); });
}

int QtListView::ColumnCount() const {
    return thread_.Run([&] { return list()->columnCount(); });
}

// A row or column outside the list is ignored without notice.
void QtListView::SetCell(int row, int column, const Text& text) {
    thread_.Run([&] {
        QTreeWidgetItem* item = list()->topLevelItem(row);  // null outside the list
        if (item && column >= 0 && column < list()->columnCount()) {
            item->setText(column, ToQString(text));
        }
    });
}

// Outside the list the result is empty text, so StillHolds matches a choice with row -1 and an
// empty key.
Text QtListView::Cell(int row, int column) const {
    return thread_.Run([&] {
        QTreeWidgetItem* item = list()->topLevelItem(row);
        if (!item || column < 0 || column >= list()->columnCount()) return Text();
        return ToText(item->text(column));
    });
}

void QtListView::DeleteAllRows() {
    thread_.Run([&] { list()->clear(); });
}

// Extended selection allows several selected rows, and the lowest index wins. For example, rows 5
// and 2 selected give 2; no selection gives -1.
int QtListView::SelectedRow() const {
    return thread_.Run(
        [&] {
            int first = -1;
            for (QTreeWidgetItem* item : list()->selectedItems()) {
                const int row = list()->indexOfTopLevelItem(item);
                if (row >= 0 && (first < 0 || row < first)) first = row;
            }
            return first;
        },
        -1);
}

// Every row gets exactly columnCount cells, including the cells of hidden columns.
std::vector<ListView::Row> QtListView::Rows() const {
    return thread_.Run([&] {
        const int columns = list()->columnCount();
        std::vector<Row> rows(static_cast<std::size_t>(list()->topLevelItemCount()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QTreeWidgetItem* item = list()->topLevelItem(static_cast<int>(i));
            rows[i].reserve(columns);
            for (int column = 0; column < columns; ++column) {
                rows[i].push_back(ToText(item->text(column)));
            }
        }
        return rows;
    });
}

// A column outside the list gives an empty vector.
std::vector<Text> QtListView::Column(int column) const {
    return thread_.Run([&] {
        std::vector<Text> cells;
        if (column < 0 || column >= list()->columnCount()) return cells;
        cells.reserve(static_cast<std::size_t>(list()->topLevelItemCount()));
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            cells.push_back(ToText(list()->topLevelItem(i)->text(column)));
        }
        return cells;
    });
}

// Cells past the list's column count are dropped, and missing cells stay empty. `first` is clamped
// so the reserve never underflows: with first 10 and 3 rows it reserves 0 and adds nothing.
void QtListView::AppendItems(const std::vector<Row>& rows, std::size_t first) {
    const int columns = list()->columnCount();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size() - std::min(first, rows.size())));
    for (std::size_t i = first; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        const int cells = std::min(columns, static_cast<int>(rows[i].size()));
        for (int column = 0; column < cells; ++column) {
            item->setText(column, ToQString(rows[i][column]));
        }
        items.push_back(item);
    }
    list()->addTopLevelItems(items);
}

void QtListView::SetRows(std::vector<Row> rows) {
    thread_.Run([&] {
        QTreeWidget* view = list();
        // Repainting is paused during the rewrite, so the list repaints once at the end.
        view->setUpdatesEnabled(false);
        const int columns = view->columnCount();
        // Rows that stay are rewritten in place, so a selected row that still exists stays
        // selected; the rest go or are added.
        const int keep = std::min(view->topLevelItemCount(), static_cast<int>(rows.size()));
        for (int row = 0; row < keep; ++row) {
            QTreeWidgetItem* item = view->topLevelItem(row);
            const Row& cells = rows[static_cast<std::size_t>(row)];
            for (int column = 0; column < columns; ++column) {
                const std::size_t c = static_cast<std::size_t>(column);
                // A row with fewer cells than columns gets its remaining cells emptied, so old
                // text cannot linger in them.
                item->setText(column, c < cells.size() ? ToQString(cells[c]) : QString());
            }
        }
        while (view->topLevelItemCount() > keep) {
            // takeTopLevelItem removes the item from the tree and hands it back, so it is deleted
            // here.
            delete view->takeTopLevelItem(view->topLevelItemCount() - 1);
        }
        AppendItems(rows, static_cast<std::size_t>(keep));
        view->setUpdatesEnabled(true);
    });
}

void QtListView::SetCells(std::vector<Text> cells, int cellsPerRow) {
    // A cellsPerRow of zero or less counts as 1. The last row may be short: 7 cells at 3 per row
    // give rows of 3, 3 and 1, and SetRows then blanks the missing cells.
    const auto width = static_cast<std::size_t>(std::max(cellsPerRow, 1));
    std::vector<Row> rows;
    for (std::size_t i = 0; i < cells.size(); i += width) {
        rows.emplace_back(
            std::make_move_iterator(cells.begin() + i),
            std::make_move_iterator(cells.begin() + std::min(i + width, cells.size())));
    }
    SetRows(std::move(rows));
}

// The result is the index of the first appended row. For example, appending 3 rows to a list of 4
// gives 4, and the new rows are 4 to 6.
int QtListView::AppendRows(std::vector<Row> rows) {
    return thread_.Run(
        [&] {
            const int first = list()->topLevelItemCount();
            AppendItems(rows, 0);
            return first;
        },
        -1);
}

// --- Status bar, edit box, check box, picture box --------------------------------------------

QtStatusBar::QtStatusBar(WindowThread& thread, QStatusBar* widget, QLabel* part)
    : QtControlBase(thread, widget), part_(part) {}

void QtStatusBar::SetText(const Text& text) {
    // The text goes to the bar's single label part, not to Qt's temporary status message.
    thread_.Run([&] { part_->setText(ToQString(text)); });
}

Text QtStatusBar::GetText() const {
    return thread_.Run([&] { return ToText(part_->text()); });
}

QtEditBox::QtEditBox(WindowThread& thread, QLineEdit* widget) : QtControlBase(thread, widget) {}

void QtEditBox::SetText(const Text& text) {
    thread_.Run([&] { edit()->setText(ToQString(text)); });
}

Text QtEditBox::GetText() const {
    return thread_.Run([&] { return ToText(edit()->text()); });
}

QtCheckBox::QtCheckBox(WindowThread& thread, QCheckBox* widget) : QtControlBase(thread, widget) {}

void QtCheckBox::SetChecked(bool checked) {
    thread_.Run([&] { static_cast<QCheckBox*>(widget_)->setChecked(checked); });
}

bool QtCheckBox::IsChecked() const {
    return thread_.Run([&] { return static_cast<QCheckBox*>(widget_)->isChecked(); });
}

QtPictureBox::QtPictureBox(WindowThread& thread, QLabel* widget) : QtControlBase(thread, widget) {}

namespace {

// The most memory, in megabytes, that decoding a captcha may take: a 1000 x 1000 picture of
// 32-bit pixels is four.
constexpr int kCaptchaAllocationMb = 8;

// The picture of PNG bytes, as the Win32 window and the command line read them: PNG only, and
// nothing decoded past a header that claims more than a captcha's size.
std::optional<QImage> CaptchaImage(const Bytes& image) {
    // fromRawData wraps the bytes without copying them. The reader uses them only within this
    // call, while `image` is still alive.
    QByteArray bytes = QByteArray::fromRawData(image.data(), static_cast<qsizetype>(image.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "png");
    // Format detection is off, so the bytes are read as PNG and as nothing else.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(kCaptchaAllocationMb);
    // The size comes from the header before any decoding. An invalid size or one that fails
    // FitsCaptcha is refused before pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || !FitsCaptcha({static_cast<std::uint32_t>(size.width()),
                                         static_cast<std::uint32_t>(size.height())})) {
        return std::nullopt;
    }
    QImage decoded;
    if (!reader.read(&decoded)) return std::nullopt;
    return decoded;
}

}  // namespace

void QtPictureBox::SetPicture(const Bytes& image) {
    thread_.Run([&] {
        auto* label = static_cast<QLabel*>(widget_);
        // Empty or undecodable bytes clear the label, so an earlier captcha does not stay on
        // screen.
        const std::optional<QImage> picture = image.empty() ? std::nullopt : CaptchaImage(image);
        if (picture) {
            label->setPixmap(QPixmap::fromImage(*picture));
        } else {
            label->clear();
        }
    });
}

// --- Combo box -------------------------------------------------------------------------------

QtComboBox::QtComboBox(WindowThread& thread, QComboBox* widget) : QtControlBase(thread, widget) {
    // The user's typing follows the same rule as SetText.
    QObject::connect(widget->lineEdit(), &QLineEdit::textEdited, widget,
                     [this](const QString& text) { SetField(text); });
}

// An exact, case-sensitive match selects its item. When that item is already current with the same
// text, nothing changes. Text with no match clears the selection but keeps the text and the
// cursor: with items "abc" and "ABC", "ABC" selects index 1, while "ab" leaves no item selected
// and the field showing "ab".
void QtComboBox::SetField(const QString& text) {
    QComboBox* box = combo();
    const int match = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match == box->currentIndex() && box->currentText() == text) return;
    if (match >= 0) {
        box->setCurrentIndex(match);
        return;
    }
    // Leaving the selection empties the field; put the text back where the user was typing.
    const int cursor = box->lineEdit()->cursorPosition();
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->lineEdit()->setCursorPosition(cursor);
}

void QtComboBox::SetText(const Text& text) {
    thread_.Run([&] { SetField(ToQString(text)); });
}

Text QtComboBox::GetText() const {
    return thread_.Run([&] { return ToText(combo()->currentText()); });
}

// The first item whose upper-cased text starts with the upper-cased prefix is selected, so "ro"
// selects "Room". An empty prefix selects the first item when there is one.
bool QtComboBox::SelectByText(const Text& prefix) {
    // Compared as Text, like every window: ToUpper folds ASCII letters only, character by
    // character.
    const Text folded = ToUpper(prefix);
    return thread_.Run([&] {
        for (int i = 0; i < combo()->count(); ++i) {
            if (ToUpper(ToText(combo()->itemText(i))).starts_with(folded)) {
                combo()->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    });
}

int QtComboBox::SelectedIndex() const {
    return thread_.Run([&] { return combo()->currentIndex(); }, -1);
}

int QtComboBox::ItemCount() const {
    return thread_.Run([&] { return combo()->count(); });
}

Text QtComboBox::ItemText(int index) const {
    return thread_.Run([&] {
        if (index < 0 || index >= combo()->count()) return Text();
        return ToText(combo()->itemText(index));
    });
}

// The item's user data, read as an int; an index outside the items gives -1.
int QtComboBox::ItemValue(int index) const {
    return thread_.Run(
        [&] {
            if (index < 0 || index >= combo()->count()) return -1;
            return combo()->itemData(index).toInt();
        },
        -1);
}

// --- Timer -----------------------------------------------------------------------------------

QtTimer::QtTimer(WindowThread& thread, QTimer* timer, int period) : thread_(thread), timer_(timer) {
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
        // The handler is copied before it is called, so a handler that replaces tick_ through
        // SetTickHandler is not destroyed while it runs.
        const std::function<void()> handler = tick_;
        if (handler) handler();
    });
    // A period of 0 or less leaves the timer stopped until SetPeriod starts it.
    if (period > 0) timer->start(period);
}

void QtTimer::SetPeriod(int ms) {
    thread_.Run([&] {
        if (ms > 0) {
            timer_->start(ms);  // restarts the count
        } else {
            timer_->stop();
        }
    });
}

int QtTimer::Period() const {
    // A stopped timer reports 0, the same value that SetPeriod takes to stop it.
    return thread_.Run([&] { return timer_->isActive() ? timer_->interval() : 0; });
}

void QtTimer::SetTickHandler(std::function<void()> handler) {
    thread_.Run([&] { tick_ = std::move(handler); });
}

}  // namespace roomdesk
