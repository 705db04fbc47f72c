#include "app/list_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTreeWidget>

namespace roomdesk {

namespace {

QString RowText(const QTreeWidgetItem& item, int columns) {
    QStringList cells;
    for (int column = 0; column < columns; ++column) {
        QString cell = item.text(column);
        cell.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        cells << cell;
    }
    return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

bool IsCopy(QEvent* event) {
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
           static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
}

}  // namespace

QString ListRowsText(const QTreeWidget& list) {
    const bool anySelected = !list.selectedItems().isEmpty();
    QString text;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem& item = *list.topLevelItem(row);
        if (!anySelected || item.isSelected()) text += RowText(item, list.columnCount());
    }
    return text;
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
    return event->type() == QEvent::KeyPress;
}

}  // namespace roomdesk
