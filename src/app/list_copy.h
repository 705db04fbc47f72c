// Copying from a list of the window: Ctrl+C (the platform's copy keys) puts the list's selected
// rows, or all of its rows when none is selected, on the clipboard as tab-separated text, one
// line per row, every column in order. The roster's uid column, which the owner does not see, is
// copied too, so a copied row names the administrator for the command line's removal.
#pragma once

#include <QObject>
#include <QString>

class QTreeWidget;

namespace roomdesk {

// The text that the copy keys put on the clipboard (CopiedRowsText), each row followed by a line
// feed.
QString ListRowsText(const QTreeWidget& list);

class ListCopyFilter final : public QObject {
public:
    // Watches the list's key presses; belongs to the list.
    explicit ListCopyFilter(QTreeWidget* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* const list_;
};

}  // namespace roomdesk
