// Ctrl+C in the window's lists: the selected rows, or all rows, as tab-separated text on the
// clipboard.
#include <QApplication>
#include <QClipboard>
#include <QTreeWidget>
#include <QtTest>

#include "app/qt_window.h"
#include "text/encoding.h"

namespace roomdesk {

// Each slot builds and shows a window of its own, so rows set in one slot never reach another.
class ListCopyTest : public QObject {
    Q_OBJECT

private slots:
    void everyShownListAndTheRosterCopyTheirRows();
    void selectedRowsAreCopiedInListOrder();
    void tabsAndLineBreaksInACellBecomeBlanks();

private:
    // qFatal ends the run at once when no list has that name, instead of failing later on a null
    // pointer.
    QTreeWidget* Widget(QtWindow& window, const char* name) {
        auto* list = window.Frame().findChild<QTreeWidget*>(QString::fromUtf8(name));
        if (!list) qFatal("no list %s", name);
        return list;
    }
    // The clipboard is seeded with other text first, so any result shows what the key press wrote.
    // An empty result means the press replaced the text with nothing.
    static QString Copied(QTreeWidget* list) {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    }
};

void ListCopyTest::everyShownListAndTheRosterCopyTheirRows() {
    QtWindow window;
    window.Show();
    // Each row ends in a newline, the last one included. Cells come out as UTF-8 even though the
    // list holds ANSI text, the emoji outside the BMP included.
    for (const char* name : {"超级列表框2", "超级列表框4", "超级列表框6", "超级列表框8"}) {
        window.List(ListId(name))
            .SetRows({{Utf8ToAnsi("第一名"), Utf8ToAnsi("观众😀"), "1200"},
                      {Utf8ToAnsi("第二名"), "ab", "300"}});
        QCOMPARE(Copied(Widget(window, name)),
                 QString::fromUtf8("第一名\t观众😀\t1200\n第二名\tab\t300\n"));
    }
    // The roster's uid is copied although its column is hidden.
    window.List(ListId("超级列表框9"))
        .SetRows({{"20001", Utf8ToAnsi("房管01"), "2015-03-04 05:06:07"}});
    QCOMPARE(Copied(Widget(window, "超级列表框9")),
             QString::fromUtf8("20001\t房管01\t2015-03-04 05:06:07\n"));
    // An empty list leaves an empty clipboard.
    window.List(ListId("超级列表框9")).SetRows({});
    QCOMPARE(Copied(Widget(window, "超级列表框9")), QString());
}

void ListCopyTest::selectedRowsAreCopiedInListOrder() {
    QtWindow window;
    window.Show();
    ListView& week = window.List(ListId("超级列表框4"));
    week.SetRows({{"1", "a", "400"}, {"2", "b", "300"}, {"3", "c", "200"}, {"4", "d", "100"}});
    QTreeWidget* list = Widget(window, "超级列表框4");
    // Row 3 is selected before row 1, yet the copy lists row 1 first: the order follows the list,
    // not the selection.
    list->topLevelItem(3)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    QCOMPARE(Copied(list), QStringLiteral("2\tb\t300\n4\td\t100\n"));
    list->clearSelection();
    // With nothing selected, all four rows are copied.
    QCOMPARE(Copied(list).count(QLatin1Char('\n')), 4);
}

void ListCopyTest::tabsAndLineBreaksInACellBecomeBlanks() {
    QtWindow window;
    window.Show();
    window.List(ListId("超级列表框2")).SetRows({{"", "a\tb\r\nc", "100"}});
    // The tab gives one blank and "\r\n" gives two, so "a\tb\r\nc" becomes "a b  c". The empty
    // first cell still leaves its separating tab.
    QCOMPARE(Copied(Widget(window, "超级列表框2")), QStringLiteral("\ta b  c\t100\n"));
}

}  // namespace roomdesk

QTEST_MAIN(roomdesk::ListCopyTest)
#include "list_copy_test.moc"
