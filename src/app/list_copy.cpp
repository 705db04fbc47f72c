/*
 * Puts a list's rows on the clipboard when the copy keys are pressed. The filter sees both the
 * shortcut override and the key press.
 */
#include "app/list_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <vector>

#include "app/qt_text.h"
#include "liststore/copied_rows.h"

namespace roomdesk {

namespace {

// ShortcutOverride is caught as well, so accepting it keeps any shortcut from taking the copy
// keys.
bool IsCopy(QEvent* event) {
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
           static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
}

}  // namespace

// Selected row indexes are collected in list order, and cells are read through the lambda.
// CopiedRowsText decides what to copy when no row is selected.
QString ListRowsText(const QTreeWidget& list) {
    std::vector<int> selected;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        if (list.topLevelItem(row)->isSelected()) selected.push_back(row);
    }
    return ToQString(CopiedRowsText(
        list.topLevelItemCount(), list.columnCount(), selected,
        [&list](int row, int column) { return ToText(list.topLevelItem(row)->text(column)); },
        "\n"));
}

ListCopyFilter::ListCopyFilter(QTreeWidget* list) : QObject(list), list_(list) {
    list->installEventFilter(this);
}

bool ListCopyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!IsCopy(event)) return QObject::eventFilter(watched, event);
    // Claimed before any shortcut, then handled here instead of the list's own copy of the
    // current cell.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        QGuiApplication::clipboard()->setText(ListRowsText(*list_));
    }
    // The accepted override returns false so the key press still arrives. The key press itself is
    // consumed, so the list never runs its own cell copy.
    return event->type() == QEvent::KeyPress;
}

}  // namespace roomdesk
