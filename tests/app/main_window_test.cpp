// The Qt main window as the form builds it (no controller: the created event has not run), and
// the Window operations over Qt: calls from workers, waits, message boxes, popup menus, combo
// selection and closing while a worker waits for the window.
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/qt_window.h"
#include "app/tab_control.h"
#include "app/ui_thread.h"
#include "skin/skin.h"
#include "text/encoding.h"
#include "toolkit/worker.h"

namespace roomdesk {
namespace {

// Control names and texts are written as UTF-8 literals; this turns them into QString for lookups
// and comparisons.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A width of 0 marks a hidden column; listColumns checks that isColumnHidden holds exactly when
// the width is 0.
struct Column {
    const char* header;
    int width;
};

// The combo box items: 组合框1 holds 58 skins, the first valued 1, the rest 0.
std::vector<std::pair<QString, int>> ComboItems(const char* box) {
    // Any name other than 组合框2 and 组合框3 gets the skin list, so only those two names are matched
    // here.
    const std::string name = box;
    if (name == "组合框2") {
        return {{U("1分钟"), 1},   {U("2分钟"), 2},   {U("5分钟"), 5},
                {U("10分钟"), 10}, {U("30分钟"), 30}, {U("60分钟"), 60}};
    }
    if (name == "组合框3") {
        return {{U("当天排名"), 1}, {U("当周排名"), 2}, {U("当月排名"), 3}, {U("季度排名"), 4}};
    }
    std::vector<std::pair<QString, int>> skins;
    // i == 1 converts to 1 for the first skin and to 0 for the rest, which gives the values the
    // comment above states.
    for (int i = 1; i <= 58; ++i) skins.emplace_back(U("皮肤") + QString::number(i), i == 1);
    return skins;
}

// A window with one combo box whose items have ASCII letters, and one whose trail byte is an
// ASCII letter in GB18030 (乤 is 0x81 0x61; 丄, 0x81 0x41, differs from it only in that byte).
constexpr ComboItemSpec kLetterItems[] = {{"Alpha", 1}, {"beta", 2}, {"乤", 3}};
constexpr ControlSpec kLetterControls[] = {
    {.name = "组合框",
     .kind = ControlKind::ComboBox,
     .place = {0, 0, 80, 20},
     .items = kLetterItems},
};
// A layout of its own, so case tests run on these three items instead of on the main window's
// combo boxes.
constexpr WindowLayout kLetterLayout{
    .caption = "letters", .width = 100, .height = 50, .controls = kLetterControls};

}  // namespace

// QtTest calls init before and cleanup after every data row. Each row therefore works on a freshly
// built and shown window, and no selection, text or handler carries over.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlKindPlaceAndForm_data();
    void controlKindPlaceAndForm();
    void workListsAreInMemory_data();
    void workListsAreInMemory();
    void windowFrame();
    void tabPages();
    void listColumns_data();
    void listColumns();
    void comboItems_data();
    void comboItems();
    void passwordBoxShowsStars();
    void twoLineCheckBox();
    void popupMenuItems_data();
    void popupMenuItems();
    void timers();
    void pictureBox_data();
    void pictureBox();
    void workerCallTakesEffectBeforeReturn_data();
    void workerCallTakesEffectBeforeReturn();
    void waitProcessesEvents_data();
    void waitProcessesEvents();
    void messageBox_data();
    void messageBox();
    void rightClickPopsMenu_data();
    void rightClickPopsMenu();
    void menuOpensOnTheRightClickedRow_data();
    void menuOpensOnTheRightClickedRow();
    void tabNeverReachesAnOffViewControl();
    void comboSelection_data();
    void comboSelection();
    void selectByTextIgnoresAsciiCaseOnly_data();
    void selectByTextIgnoresAsciiCaseOnly();
    void hostileNicknamesKeepTheirCharacters_data();
    void hostileNicknamesKeepTheirCharacters();
    void closeWhileWorkerWaits_data();
    void closeWhileWorkerWaits();
    void closeFromInsideAWorkersMessageBox();
    void closeTakesNoInput();

private:
    // Looks up a child of the frame by object name. The result is null when no widget has that
    // name or it is not a W, so callers verify it before use.
    template <class W = QWidget>
    W* Widget(const char* utf8Name) {
        return window_->Frame().findChild<W*>(U(utf8Name));
    }

    std::unique_ptr<QtWindow> window_;
};

void MainWindowTest::init() {
    window_ = std::make_unique<QtWindow>();
    window_->Show();
}

void MainWindowTest::cleanup() {
    // The frame is closed before the window object is destroyed, so the close runs while the
    // window still exists.
    window_->Frame().close();
    window_.reset();
}

// --- The form ----------------------------------------------------------------------------------

void MainWindowTest::controlKindPlaceAndForm_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tab");  // empty: the window itself
    QTest::addColumn<int>("page");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* name;
        const char* kind;
        const char* tab;
        int page;
        QRect place;
        const char* text;
    };
    // Each place is the geometry relative to the parent: the frame for 选择夹1, otherwise the page
    // host of the named tab and page.
    const Case cases[] = {
        {"选择夹1", "QTabWidget", "", 0, {0, -2, 552, 416}, ""},
        // 设置
        {"标签1", "QLabel", "选择夹1", 0, {8, 32, 32, 24}, "帐号："},
        {"编辑框1", "QLineEdit", "选择夹1", 0, {40, 32, 88, 24}, ""},
        {"标签2", "QLabel", "选择夹1", 0, {8, 64, 32, 24}, "密码："},
        {"编辑框2", "QLineEdit", "选择夹1", 0, {40, 64, 88, 24}, ""},
        {"图片框1", "QLabel", "选择夹1", 0, {8, 97, 120, 48}, ""},
        {"按钮4", "QPushButton", "选择夹1", 0, {76, 149, 52, 32}, "登录"},
        {"编辑框3", "QLineEdit", "选择夹1", 0, {8, 153, 64, 24}, ""},
        {"组合框2", "QComboBox", "选择夹1", 0, {136, 33, 80, 20}, ""},
        {"组合框3", "QComboBox", "选择夹1", 0, {136, 65, 80, 20}, ""},
        {"选择框1", "QCheckBox", "选择夹1", 0, {136, 100, 72, 15}, "开启定时"},
        {"选择框3", "QCheckBox", "选择夹1", 0, {136, 128, 80, 26}, "显示排行榜\n状态条"},
        {"组合框1", "QComboBox", "选择夹1", 0, {232, 40, 64, 20}, ""},
        {"按钮5", "QPushButton", "选择夹1", 0, {232, 64, 64, 32}, "更换皮肤"},
        // 排行
        {"高级选择夹1", "QTabWidget", "选择夹1", 1, {0, 20, 232, 172}, ""},
        {"状态条1", "QStatusBar", "选择夹1", 1, {0, 170, 224, 20}, ""},
        {"超级列表框2", "QTreeWidget", "高级选择夹1", 0, {0, 0, 600, 150}, ""},
        {"超级列表框4", "QTreeWidget", "高级选择夹1", 1, {0, 0, 600, 150}, ""},
        {"超级列表框6", "QTreeWidget", "高级选择夹1", 2, {0, 0, 600, 150}, ""},
        {"超级列表框8", "QTreeWidget", "高级选择夹1", 3, {0, 0, 600, 150}, ""},
        {"按钮2", "QPushButton", "高级选择夹1", 0, {352, 216, 56, 40}, ""},
        {"按钮6", "QPushButton", "高级选择夹1", 1, {400, 165, 48, 32}, ""},
        {"按钮8", "QPushButton", "高级选择夹1", 2, {376, 165, 56, 56}, ""},
        {"按钮9", "QPushButton", "高级选择夹1", 3, {376, 277, 88, 40}, ""},
        {"按钮1", "QPushButton", "高级选择夹1", 0, {296, 216, 40, 24}, "更新"},
        {"按钮3", "QPushButton", "高级选择夹1", 0, {408, 216, 64, 40}, ""},
        {"按钮7", "QPushButton", "高级选择夹1", 1, {416, 221, 32, 32}, ""},
        // 房管
        {"超级列表框9", "QTreeWidget", "选择夹1", 2, {0, 20, 392, 176}, ""},
        {"状态条2", "QStatusBar", "选择夹1", 2, {0, 170, 224, 20}, ""},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.name) << U(c.name) << c.kind << U(c.tab) << c.page << c.place << U(c.text);
    }
}

// Kind, page, place and size, text, and the form's state: nothing typed, checked or selected,
// every control shown (状态条1 included: the created event hides it).
void MainWindowTest::controlKindPlaceAndForm() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, tab);
    QFETCH(int, page);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    // Exactly one match is required, so a name used twice fails here and cannot let a lookup pick
    // the wrong control.
    const QList<QWidget*> found = window_->Frame().findChildren<QWidget*>(name);
    QCOMPARE(found.size(), 1);
    QWidget* widget = found.front();
    // On failure the message shows the class actually found.
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
    if (tab.isEmpty()) {
        QCOMPARE(widget->parentWidget(), &window_->Frame());
    } else {
        auto* tabs = window_->Frame().findChild<TabControl*>(tab);
        QVERIFY(tabs);
        QCOMPARE(widget->parentWidget(), tabs->PageHost(page));
    }
    QCOMPARE(widget->geometry(), place);
    // This checks isHidden, not isVisible. Controls on pages not shown are invisible but not
    // hidden, and tabPages relies on that difference.
    QVERIFY(!widget->isHidden());
    QVERIFY(widget->isEnabled());

    // QLabel is tried first because the picture box is a label too, and it must start with no
    // pixmap. QAbstractButton covers both push buttons and check boxes.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->pixmap().isNull());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isChecked());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(edit->text(), text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Combo boxes are editable and start with no item selected, both in Qt and through the
        // ComboBox interface.
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString());
        QCOMPARE(window_->Combo(ComboBoxId(name.toStdString())).SelectedIndex(), -1);
    } else if (qobject_cast<QStatusBar*>(widget)) {
        QCOMPARE(window_->Status(StatusBarId(name.toStdString())).GetText(), Text());
        QVERIFY(window_->Status(StatusBarId(name.toStdString())).IsVisible());
    } else if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(window_->List(ListId(name.toStdString())).RowCount(), 0);
        QCOMPARE(window_->List(ListId(name.toStdString())).Mode(), ListView::ViewMode::Report);
    }
}

void MainWindowTest::workListsAreInMemory_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"超级列表框1", "超级列表框3", "超级列表框5", "超级列表框7"}) {
        QTest::newRow(name) << U(name);
    }
}

// The work lists are no widgets, yet work as lists of three columns. (The interface does not
// expose headers, so theirs are not checked.)
void MainWindowTest::workListsAreInMemory() {
    QFETCH(QString, name);
    // No widget carries the name, yet the Window interface still returns a working list for it.
    QVERIFY(!Widget(name.toUtf8()));
    ListView& list = window_->List(ListId(name.toStdString()));
    QCOMPARE(list.ColumnCount(), 3);
    QCOMPARE(list.RowCount(), 0);
    QCOMPARE(list.Mode(), ListView::ViewMode::Report);
    // On the empty list the append returns 0, and the third cell then reads back.
    QCOMPARE(list.AppendRows({{"1", "a", "9"}}), 0);
    QCOMPARE(list.Cell(0, 2), Text("9"));
}

void MainWindowTest::windowFrame() {
    QWidget& frame = window_->Frame();
    QVERIFY(frame.isWindow());
    QVERIFY(!frame.windowTitle().isEmpty());
    // The offscreen platform frames a window with a border of its own (2 pixels a side in
    // Qt 6.4): the outer size is fixed, the client area is what the border leaves.
    QCOMPARE(frame.frameGeometry().size(), QSize(227, 215));
    // The border is whatever the platform adds, so the client size is derived from the fixed outer
    // size rather than hard-coded.
    const QSize border = frame.frameGeometry().size() - frame.geometry().size();
    QCOMPARE(frame.size(), QSize(227, 215) - border);
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(frame.minimumSize(), frame.size());
    QCOMPARE(frame.maximumSize(), frame.size());
    const QRect screen = frame.screen()->availableGeometry();
    // A tolerance of one pixel allows for odd sizes, whose centre rounds either way.
    QVERIFY(qAbs(frame.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(frame.frameGeometry().center().y() - screen.center().y()) <= 1);

    const Qt::WindowFlags flags = frame.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));  // else Qt adds its default buttons
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!frame.findChild<QMenuBar*>());
}

void MainWindowTest::tabPages() {
    struct Case {
        const char* tab;
        QStringList pages;
    };
    const Case cases[] = {
        {"选择夹1", {U("设置"), U("排行"), U("房管")}},
        {"高级选择夹1", {U("当天"), U("本周"), U("本月"), U("季度")}},
    };
    for (const Case& c : cases) {
        auto* tabs = Widget<QTabWidget>(c.tab);
        QVERIFY(tabs);
        QStringList pages;
        for (int i = 0; i < tabs->count(); ++i) pages << tabs->tabText(i);
        QCOMPARE(pages, c.pages);
        // Both tab controls start on their first page.
        QCOMPARE(tabs->currentIndex(), 0);
    }
    // The first page shows; the others' controls do not.
    QVERIFY(Widget("编辑框1")->isVisible());
    // 状态条1 lies on page 1 of 选择夹1 and 超级列表框9 on page 2, so while page 0 shows, neither is visible.
    QVERIFY(!Widget("状态条1")->isVisible());
    QVERIFY(!Widget("超级列表框9")->isVisible());
}

void MainWindowTest::listColumns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("widths");
    struct Case {
        const char* name;
        Column columns[3];
    };
    const Case cases[] = {
        {"超级列表框2", {{"日排名", 50}, {"土豪ID", 120}, {"星豆", 50}}},
        {"超级列表框4", {{"周排名", 50}, {"土豪ID", 120}, {"星豆", 50}}},
        {"超级列表框6", {{"月排名", 50}, {"土豪ID", 120}, {"星豆", 50}}},
        {"超级列表框8", {{"季排名", 50}, {"土豪ID", 120}, {"星豆", 50}}},
        {"超级列表框9", {{"ID", 0}, {"名称", 110}, {"任命时间", 110}}},
    };
    for (const Case& c : cases) {
        QStringList headers;
        QList<int> widths;
        for (const Column& column : c.columns) {
            headers << U(column.header);
            widths << column.width;
        }
        QTest::newRow(c.name) << U(c.name) << headers << widths;
    }
}

void MainWindowTest::listColumns() {
    QFETCH(QString, name);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    auto* list = Widget<QTreeWidget>(name.toUtf8());
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 3);
    QCOMPARE(window_->List(ListId(name.toStdString())).ColumnCount(), 3);
    // No root decoration, so rows start at the left edge without an expand indicator.
    QVERIFY(!list->rootIsDecorated());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list->headerItem()->text(i), headers[i]);
        QCOMPARE(list->columnWidth(i), widths[i]);
        QCOMPARE(list->isColumnHidden(i), widths[i] == 0);
    }
}

void MainWindowTest::comboItems_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"组合框1", "组合框2", "组合框3"}) QTest::newRow(name) << U(name);
}

void MainWindowTest::comboItems() {
    QFETCH(QString, name);
    const auto items = ComboItems(name.toUtf8());
    auto* combo = Widget<QComboBox>(name.toUtf8());
    QVERIFY(combo);
    ComboBox& box = window_->Combo(ComboBoxId(name.toStdString()));
    QCOMPARE(combo->count(), static_cast<int>(items.size()));
    QCOMPARE(box.ItemCount(), combo->count());
    for (int i = 0; i < combo->count(); ++i) {
        const auto& [text, value] = items[static_cast<std::size_t>(i)];
        QCOMPARE(combo->itemText(i), text);
        QCOMPARE(combo->itemData(i).toInt(), value);
        // Item texts cross the interface in ANSI form, so the Qt text is converted before
        // comparing.
        QCOMPARE(box.ItemText(i), Utf8ToAnsi(text.toStdString()));
        QCOMPARE(box.ItemValue(i), value);
    }
    // Indices below zero, at the count and past it give -1 and empty text rather than failing.
    for (int outside : {-1, combo->count(), combo->count() + 5}) {
        QCOMPARE(box.ItemValue(outside), -1);
        QCOMPARE(box.ItemText(outside), Text());
    }
}

void MainWindowTest::passwordBoxShowsStars() {
    auto* edit = Widget<QLineEdit>("编辑框2");
    QVERIFY(edit);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The style hint is what Qt draws for each hidden character, so this checks '*' rather than
    // the platform default.
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
             int('*'));
    window_->Edit(EditBoxId("编辑框2")).SetText(Utf8ToAnsi("密a1"));
    // "密a1" is three characters, so three stars show even though its ANSI form is four bytes;
    // GetText still returns those bytes unchanged.
    QCOMPARE(edit->displayText(), QString("***"));
    QCOMPARE(window_->Edit(EditBoxId("编辑框2")).GetText(), Utf8ToAnsi("密a1"));
    // A style sheet applied later (as the skin does) keeps the stars.
    window_->Frame().setStyleSheet("QLineEdit { color: red; }");
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
             int('*'));
    // So does the skin, which is the application's style sheet.
    skin::ApplySkin(17);
    QVERIFY(!qApp->styleSheet().isEmpty());
    window_->Edit(EditBoxId("编辑框2")).SetText("abcd");
    QCOMPARE(edit->displayText(), QString("****"));
    // The application style sheet outlives the per-row window, so it is cleared here to keep it
    // from reaching later tests.
    qApp->setStyleSheet(QString());
    // Only the password box masks its text; the account box next to it stays normal.
    QCOMPARE(Widget<QLineEdit>("编辑框1")->echoMode(), QLineEdit::Normal);
}

void MainWindowTest::twoLineCheckBox() {
    auto* check = Widget<QCheckBox>("选择框3");
    QVERIFY(check);
    QCOMPARE(check->text().split('\n'), QStringList({U("显示排行榜"), U("状态条")}));
    // The break between the two lines is a bare line feed.
    QVERIFY(!check->text().contains('\r'));
    // Two lines of text need more height than one.
    auto* oneLine = Widget<QCheckBox>("选择框1");
    QVERIFY(check->sizeHint().height() > oneLine->sizeHint().height());
}

void MainWindowTest::popupMenuItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("mnemonics");  // the letter after '&', empty when none
    struct Case {
        const char* menu;
        const char* items[2];
        const char* mnemonics[2];
    };
    const Case cases[] = {
        {"菜单", {"更新排名", "赐予房管"}, {"", ""}},
        {"菜单2", {"&更新排名", "&赐予房管"}, {"更", "赐"}},
        {"菜单3", {"更&新排名", "赐&予房管"}, {"新", "予"}},
        {"菜单4", {"更新&排名", "赐予&房管"}, {"排", "房"}},
        {"cd5", {"检查后宫", "打入冷宫"}, {"", ""}},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.menu) << U(c.menu) << QStringList{U(c.items[0]), U(c.items[1])}
                              << QStringList{U(c.mnemonics[0]), U(c.mnemonics[1])};
    }
}

void MainWindowTest::popupMenuItems() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    QFETCH(QStringList, mnemonics);
    // Menus are looked up through the window by id, as the program opens them.
    QMenu& popup = window_->Menu(MenuId(menu.toStdString()));
    QVERIFY(!popup.isVisible());
    QStringList texts;
    for (QAction* action : popup.actions()) texts << action->text();
    QCOMPARE(texts, items);
    for (int i = 0; i < items.size(); ++i) {
        // The expected mnemonic is Alt plus the code point of the character after '&'; without '&'
        // it is an empty sequence.
        const QKeySequence expected =
            mnemonics[i].isEmpty()
                ? QKeySequence()
                : QKeySequence(QKeyCombination(Qt::ALT, Qt::Key(mnemonics[i].at(0).unicode())));
        QCOMPARE(QKeySequence::mnemonic(items[i]), expected);
    }
}

// 时钟1 starts stopped and 时钟2 starts at 1000 ms.
void MainWindowTest::timers() {
    QCOMPARE(window_->Clock(TimerId("时钟1")).Period(), 0);
    QCOMPARE(window_->Clock(TimerId("时钟2")).Period(), 1000);
    // A period restarts the timer on the window's thread; 0 stops it.
    int ticks = 0;
    window_->Clock(TimerId("时钟1")).SetTickHandler([&] { ++ticks; });
    window_->Clock(TimerId("时钟1")).SetPeriod(20);
    QCOMPARE(window_->Clock(TimerId("时钟1")).Period(), 20);
    QTRY_VERIFY(ticks >= 2);
    window_->Clock(TimerId("时钟1")).SetPeriod(0);
    QCOMPARE(window_->Clock(TimerId("时钟1")).Period(), 0);
    // After the stop, 60 ms, three former periods, pass without a tick.
    const int stoppedAt = ticks;
    QTest::qWait(60);
    QCOMPARE(ticks, stoppedAt);
}

void MainWindowTest::pictureBox_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");  // empty: no picture
    // A 30 by 12 PNG that must show at its own size.
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    QTest::newRow("png") << png << QSize(30, 12);
    // No captcha is larger than 1000 pixels a side: a larger one is not decoded at all.
    const auto encoded = [](QSize size, const char* format) {
        QImage picture(size, QImage::Format_Mono);
        picture.fill(1);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, format);
        return bytes;
    };
    QTest::newRow("as large as a captcha may be")
        << encoded(QSize(1000, 1000), "PNG") << QSize(1000, 1000);
    QTest::newRow("wider than a captcha can be") << encoded(QSize(1001, 4), "PNG") << QSize();
    // As the Win32 window and the command line, PNG only.
    QTest::newRow("a BMP") << encoded(QSize(30, 12), "BMP") << QSize();
    QTest::newRow("empty") << QByteArray() << QSize();
    QTest::newRow("undecodable") << QByteArray("GIF89a not really") << QSize();
    // The first half of a valid PNG, so decoding starts but cannot finish.
    QTest::newRow("cut short") << png.left(png.size() / 2) << QSize();
}

// A picture replaces the one before; bytes that hold none leave the box empty. A left press is
// the click; another button is not.
void MainWindowTest::pictureBox() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    auto* label = Widget<QLabel>("图片框1");
    QVERIFY(label);
    PictureBox& picture = window_->Picture(PictureBoxId("图片框1"));
    // A 5 by 5 picture is set first so the wait below can tell when SetPicture ran. An empty
    // pixmap is 0 by 0, which also differs, so the wait ends for the cases that show nothing too.
    QImage before(5, 5, QImage::Format_RGB32);
    before.fill(Qt::blue);
    label->setPixmap(QPixmap::fromImage(before));
    // The picture is set from a separate thread, as a worker would set a captcha.
    std::thread worker([&] { picture.SetPicture(Bytes(bytes.constData(), bytes.size())); });
    QTRY_VERIFY(label->pixmap().size() != QSize(5, 5));
    worker.join();
    QCOMPARE(label->pixmap().isNull(), shown.isEmpty());
    if (!shown.isEmpty()) QCOMPARE(label->pixmap().size(), shown);

    int clicks = 0;
    picture.SetClickHandler([&] { ++clicks; });
    // A right press and release must not count as a click.
    QTest::mousePress(label, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 0);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The click counts on the press, before any release.
    QCOMPARE(clicks, 1);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
}

// --- Calls from workers ------------------------------------------------------------------------

namespace {

struct WorkerCase {
    const char* name;
    void (*prepare)(Window&);             // on the window's thread
    void (*write)(Window&);               // on the worker: the one call under test
    bool (*landed)(QtWindow&, QWidget*);  // on the window's thread, right after the call
    const char* widget;
};

// The status bar shows its text in a child label; the first label found is taken as that text.
QLabel* StatusPart(QWidget* bar) { return bar->findChild<QLabel*>(); }

// Each case names one write on one control. In the SetCells case, five cells over three columns
// give rows "1,a,b" and "2,c,"; the old row goes, and column 3 does not exist, so it reads empty.
const WorkerCase kWorkerCases[] = {
    {"SetCell on a shown list", [](Window& w) { w.List(ListId("超级列表框2")).AppendRow(); },
     [](Window& w) { w.List(ListId("超级列表框2")).SetCell(0, 1, Utf8ToAnsi("观众")); },
     [](QtWindow&, QWidget* widget) {
         auto* list = static_cast<QTreeWidget*>(widget);
         return list->topLevelItem(0)->text(1) == U("观众");
     },
     "超级列表框2"},
    {"AppendRows on the roster", [](Window&) {},
     [](Window& w) {
         w.List(ListId("超级列表框9")).AppendRows({{"7", "a", "b"}, {"8", "c", "d"}});
     },
     [](QtWindow&, QWidget* widget) {
         auto* list = static_cast<QTreeWidget*>(widget);
         return list->topLevelItemCount() == 2 && list->topLevelItem(1)->text(2) == "d";
     },
     "超级列表框9"},
    {"SetCells on a shown list",
     [](Window& w) {
         w.List(ListId("超级列表框4")).SetRows({{"old", "x", "y"}});
     },
     [](Window& w) {
         w.List(ListId("超级列表框4")).SetCells({"1", "a", "b", "2", "c"}, 3);
     },
     [](QtWindow& w, QWidget* widget) {
         auto* list = static_cast<QTreeWidget*>(widget);
         return list->topLevelItemCount() == 2 && list->topLevelItem(1)->text(1) == "c" &&
                list->topLevelItem(1)->text(2).isEmpty() &&
                w.List(ListId("超级列表框4")).Column(1) == std::vector<Text>{"a", "c"} &&
                w.List(ListId("超级列表框4")).Column(3).empty();
     },
     "超级列表框4"},
    {"SetText on a status bar", [](Window&) {},
     [](Window& w) { w.Status(StatusBarId("状态条1")).SetText(Utf8ToAnsi("更新中")); },
     [](QtWindow&, QWidget* widget) { return StatusPart(widget)->text() == U("更新中"); },
     "状态条1"},
    {"SetText on an edit box", [](Window&) {},
     [](Window& w) { w.Edit(EditBoxId("编辑框1")).SetText("demo"); },
     [](QtWindow&, QWidget* widget) { return static_cast<QLineEdit*>(widget)->text() == "demo"; },
     "编辑框1"},
    {"SetText on a combo box", [](Window&) {},
     [](Window& w) { w.Combo(ComboBoxId("组合框2")).SetText(Utf8ToAnsi("5分钟")); },
     [](QtWindow&, QWidget* widget) {
         // Setting "5分钟" selects index 2, the third item after 1分钟 and 2分钟.
         return static_cast<QComboBox*>(widget)->currentIndex() == 2;
     },
     "组合框2"},
    {"SetVisible on a status bar", [](Window&) {},
     [](Window& w) { w.Status(StatusBarId("状态条2")).SetVisible(false); },
     [](QtWindow&, QWidget* widget) { return widget->isHidden(); }, "状态条2"},
};

}  // namespace

void MainWindowTest::workerCallTakesEffectBeforeReturn_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kWorkerCases)); ++i) {
        QTest::newRow(kWorkerCases[i].name) << i;
    }
}

// The window's thread stops taking events for a while as the worker calls: a call that returned
// meanwhile would not have waited for its effect. Right after the call, the worker checks the
// widget on the window's thread.
void MainWindowTest::workerCallTakesEffectBeforeReturn() {
    QFETCH(int, index);
    const WorkerCase& c = kWorkerCases[index];
    QWidget* widget = Widget(c.widget);
    QVERIFY(widget);
    c.prepare(*window_);
    // go releases the worker. parked is true exactly while the window's thread sleeps. done tells
    // the test the worker has finished its check.
    std::atomic<bool> go{false}, parked{false}, done{false};
    bool returnedWhileParked = true;
    bool landed = false;
    // Run executes the lambda on the window's thread, so the check on the widget never runs on the
    // worker.
    WindowThread checks;  // the worker's way to check on the window's thread
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        c.write(*window_);
        // If parked is still true, the write came back while the window's thread took no events,
        // so it could not have waited for its effect.
        returnedWhileParked = parked;
        checks.Run([&] { landed = c.landed(*window_, widget); });
        done = true;
    });
    // parked is set before go, so the worker can never see go without parked.
    parked = true;
    go = true;
    // The window's thread sleeps without taking events, so a write that waits for it stays blocked
    // for these 150 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    parked = false;
    // QTRY takes events while it waits, which lets the blocked write and the Run check proceed.
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    worker.join();
    QVERIFY(!returnedWhileParked);
    QVERIFY(landed);
}

void MainWindowTest::waitProcessesEvents_data() {
    QTest::addColumn<int>("ms");
    QTest::newRow("200 ms") << 200;
    QTest::newRow("0 returns at once") << 0;
    QTest::newRow("negative returns at once") << -5;
}

void MainWindowTest::waitProcessesEvents() {
    QFETCH(int, ms);
    bool fired = false;
    // The timer fires only if events are processed, so it shows whether Wait pumped the event
    // loop.
    QTimer::singleShot(20, this, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    window_->Wait(ms);
    const qint64 elapsed = clock.elapsed();
    if (ms > 0) {
        QVERIFY2(elapsed >= ms, qPrintable(QString::number(elapsed)));
        QVERIFY(fired);
    } else {
        // Zero and negative waits must return almost at once; 100 ms allows for a slow machine.
        QVERIFY2(elapsed < 100, qPrintable(QString::number(elapsed)));
    }
    // The timer's context is the test object, which outlives this function. Waiting for it here
    // keeps the lambda from writing to fired once this function has returned.
    QTRY_VERIFY(fired);
}

void MainWindowTest::messageBox_data() {
    QTest::addColumn<bool>("fromWorker");
    QTest::newRow("window's thread") << false;
    QTest::newRow("worker") << true;
}

void MainWindowTest::messageBox() {
    QFETCH(bool, fromWorker);
    struct Seen {
        QString caption, text;
        int buttons = 0;
        bool ok = false, plain = false, modal = false;
    };
    QList<Seen> seen;
    // Every 10 ms the timer looks for the active modal message box, records what it shows and
    // presses OK. ShowMessage blocks until that answer comes.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.push_back({box->windowTitle(), box->text(), static_cast<int>(box->buttons().size()),
                        box->button(QMessageBox::Ok) != nullptr, box->textFormat() == Qt::PlainText,
                        box->windowModality() == Qt::ApplicationModal});
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    // The markup-like "<b>" must appear literally, which together with the plain text format shows
    // no rich text is interpreted.
    const Text message = Utf8ToAnsi("登录成功 <b>1</b>");
    if (fromWorker) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            window_->ShowMessage(message);
            done = true;
        });
        // QTRY processes events on the window's thread, so the worker's box can open there and be
        // answered by the timer.
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        worker.join();
    } else {
        window_->ShowMessage(message);
    }
    closer.stop();
    // Exactly one box shows, whichever thread asked for it.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].caption, U("信息："));
    QCOMPARE(seen[0].text, U("登录成功 <b>1</b>"));
    QCOMPARE(seen[0].buttons, 1);
    QVERIFY(seen[0].ok);
    QVERIFY(seen[0].plain);
    QVERIFY(seen[0].modal);
}

void MainWindowTest::rightClickPopsMenu_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("page");      // of 选择夹1
    QTest::addColumn<int>("rankPage");  // of 高级选择夹1, -1 for none
    struct Case {
        const char* list;
        const char* menu;
        int page, rankPage;
    };
    const Case cases[] = {
        {"超级列表框2", "菜单", 1, 0},  {"超级列表框4", "菜单2", 1, 1},
        {"超级列表框6", "菜单3", 1, 2}, {"超级列表框8", "菜单4", 1, 3},
        {"超级列表框9", "cd5", 2, -1},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.list) << U(c.list) << U(c.menu) << c.page << c.rankPage;
    }
}

void MainWindowTest::rightClickPopsMenu() {
    QFETCH(QString, list);
    QFETCH(QString, menu);
    QFETCH(int, page);
    QFETCH(int, rankPage);
    // The pages holding the list are brought forward first, since the list must be visible to take
    // the click.
    Widget<QTabWidget>("选择夹1")->setCurrentIndex(page);
    if (rankPage >= 0) Widget<QTabWidget>("高级选择夹1")->setCurrentIndex(rankPage);
    auto* view = Widget<QTreeWidget>(list.toUtf8());
    QVERIFY(view);
    QVERIFY(view->isVisible());
    const QPoint at(15, 12);
    const QPoint global = view->viewport()->mapToGlobal(at);
    // The context menu event goes to the viewport, where Qt delivers a real right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(view->viewport(), &event);
    QMenu& popup = window_->Menu(MenuId(menu.toStdString()));
    QTRY_VERIFY(popup.isVisible());
    // The menu opens 3 pixels right of and below the click point.
    QCOMPARE(popup.pos(), global + QPoint(3, 3));
    // Hidden again so the next data row starts with the menu closed.
    popup.hide();
}

void MainWindowTest::menuOpensOnTheRightClickedRow_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rankPage");
    QTest::addColumn<int>("row");  // the row right-clicked; -1: the empty area below the rows
    struct Case {
        const char* list;
        const char* menu;
        int page, rankPage;
    };
    const Case cases[] = {
        {"超级列表框2", "菜单", 1, 0},  {"超级列表框4", "菜单2", 1, 1},
        {"超级列表框6", "菜单3", 1, 2}, {"超级列表框8", "菜单4", 1, 3},
        {"超级列表框9", "cd5", 2, -1},
    };
    for (const Case& c : cases) {
        // Every list is tried on its third row and on the empty area below its rows.
        for (int row : {2, -1}) {
            QTest::addRow("%s, row %d", c.list, row)
                << U(c.list) << U(c.menu) << c.page << c.rankPage << row;
        }
    }
}

// The menu's open handler sees the selection that the right-click made: the row under the
// mouse, or none for a click below the rows, whatever was selected before.
void MainWindowTest::menuOpensOnTheRightClickedRow() {
    QFETCH(QString, list);
    QFETCH(QString, menu);
    QFETCH(int, page);
    QFETCH(int, rankPage);
    QFETCH(int, row);
    Widget<QTabWidget>("选择夹1")->setCurrentIndex(page);
    if (rankPage >= 0) Widget<QTabWidget>("高级选择夹1")->setCurrentIndex(rankPage);
    const std::string name = list.toStdString();
    ListView& rows = window_->List(ListId(name));
    rows.SetRows({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    auto* view = Widget<QTreeWidget>(list.toUtf8());
    // Row 0 is selected beforehand, so the result shows that the right click changed the
    // selection.
    view->setCurrentItem(view->topLevelItem(0));
    // -2 is neither expected result, so a handler that never ran fails the comparison.
    int seen = -2;
    window_->SetMenuOpenHandler(MenuId(menu.toStdString()), [&] { seen = rows.SelectedRow(); });

    const QRect lastRow = view->visualItemRect(view->topLevelItem(2));
    const QPoint at = row >= 0 ? view->visualItemRect(view->topLevelItem(row)).center()
                               : QPoint(lastRow.center().x(), lastRow.bottom() + 20);
    // Press, context menu event, release: the order of a real right click, so selection on press
    // comes before the menu opens.
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);

    QMenu& popup = window_->Menu(MenuId(menu.toStdString()));
    QTRY_VERIFY(popup.isVisible());
    QCOMPARE(seen, row);
    QCOMPARE(rows.SelectedRow(), row);
    popup.hide();
}

// Tab walks the focus through every control a page shows, never into one that nobody sees, so
// no key press can run an off-view control's handler.
void MainWindowTest::tabNeverReachesAnOffViewControl() {
    QWidget& frame = window_->Frame();
    // The window must be active, or Tab key presses reach no focus widget.
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QList<QWidget*> offView;
    for (const ControlSpec& shape : MainWindowLayout().controls) {
        // Only controls marked off view count, list views excepted.
        if (!shape.offView || shape.kind == ControlKind::ListView) continue;
        QWidget* widget = Widget(std::string(shape.name).c_str());
        QVERIFY2(widget, shape.name.data());
        // Children are added too, because focus can land on a part such as a combo box's line
        // edit.
        offView << widget << widget->findChildren<QWidget*>();
    }
    QCOMPARE(offView.size() >= 9, true);  // 组合框1, 按钮5, 按钮1-3, 按钮6-9 and their parts

    auto* pages = Widget<QTabWidget>("选择夹1");
    auto* periods = Widget<QTabWidget>("高级选择夹1");
    QSet<QWidget*> reached;
    // All twelve combinations of the three pages and four periods are walked, with 40 Tab presses
    // each, more than any one page has controls.
    for (int page = 0; page < pages->count(); ++page) {
        for (int period = 0; period < periods->count(); ++period) {
            pages->setCurrentIndex(page);
            periods->setCurrentIndex(period);
            // The walk starts from the outer tab control each time, so every combination begins
            // from the same place.
            pages->setFocus(Qt::TabFocusReason);
            for (int step = 0; step < 40; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* focus = QApplication::focusWidget();
                QVERIFY(focus);
                reached << focus;
                // On failure the message names the off-view control that took the focus.
                QVERIFY2(!offView.contains(focus), qPrintable(focus->objectName()));
            }
        }
    }
    // The walk does reach the controls the owner sees.
    QVERIFY(reached.contains(Widget("编辑框1")));
    QVERIFY(reached.contains(Widget("按钮4")));
}

void MainWindowTest::comboSelection_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("selectFirst");  // selected by text first, when not empty
    QTest::addColumn<char>("op");              // 's' select by text, 't' typed, 'x' SetText
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");  // what SelectByText gives
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    struct Case {
        const char* name;
        const char* box;
        const char* selectFirst;
        char op;
        const char* text;
        bool found;
        int index;
        const char* field;
    };
    // SelectByText takes the first item in list order that starts with the text: "1" picks 1分钟
    // before 10分钟. SetText selects only on a whole item: after 5分钟, "30分" leaves no selection even
    // though 30分钟 starts with it.
    const Case cases[] = {
        {"prefix picks the first match", "组合框2", "", 's', "1", true, 0, "1分钟"},
        {"longer prefix", "组合框2", "", 's', "10", true, 3, "10分钟"},
        {"whole text", "组合框2", "", 's', "60分钟", true, 5, "60分钟"},
        {"Chinese prefix", "组合框3", "", 's', "季", true, 3, "季度排名"},
        {"skin 5 before skin 50", "组合框1", "", 's', "皮肤5", true, 4, "皮肤5"},
        {"no match keeps nothing", "组合框2", "", 's', "9", false, -1, ""},
        {"no match keeps the selection", "组合框3", "当月", 's', "x", false, 2, "当月排名"},
        {"typed text of no item", "组合框2", "", 't', "1", true, -1, "1"},
        {"typing past an item", "组合框2", "30", 't', "x", true, -1, "30分钟x"},
        {"set text of an item", "组合框2", "", 'x', "30分钟", true, 4, "30分钟"},
        {"set text of no item", "组合框2", "5", 'x', "30分", true, -1, "30分"},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.name) << U(c.box) << U(c.selectFirst) << c.op << U(c.text) << c.found
                              << c.index << U(c.field);
    }
}

void MainWindowTest::comboSelection() {
    QFETCH(QString, box);
    QFETCH(QString, selectFirst);
    QFETCH(char, op);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, index);
    QFETCH(QString, field);
    ComboBox& combo = window_->Combo(ComboBoxId(box.toStdString()));
    auto* widget = Widget<QComboBox>(box.toUtf8());
    // The preselection itself must succeed, or the later cases would not test what they claim.
    if (!selectFirst.isEmpty()) QVERIFY(combo.SelectByText(Utf8ToAnsi(selectFirst.toStdString())));
    const Text ansi = Utf8ToAnsi(text.toStdString());
    switch (op) {
        case 's':
            QCOMPARE(combo.SelectByText(ansi), found);
            break;
        case 't':
            // Keys go to the combo box's line edit, as a user's typing would.
            QTest::keyClicks(widget->lineEdit(), text);
            break;
        default:
            combo.SetText(ansi);
    }
    QCOMPARE(combo.SelectedIndex(), index);
    QCOMPARE(widget->currentIndex(), index);
    QCOMPARE(combo.GetText(), Utf8ToAnsi(field.toStdString()));
    // Typed or set text never adds an item to the list.
    QCOMPARE(widget->count(), static_cast<int>(ComboItems(box.toUtf8()).size()));  // none added
}

void MainWindowTest::selectByTextIgnoresAsciiCaseOnly_data() {
    QTest::addColumn<QByteArray>("prefix");  // GB18030
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    QTest::newRow("upper case prefix") << QByteArray("AL") << true << 0;
    QTest::newRow("lower case prefix") << QByteArray("alpha") << true << 0;
    QTest::newRow("upper case of a lower case item") << QByteArray("BE") << true << 1;
    QTest::newRow("same character") << QByteArray("\x81\x61") << true << 2;
    // Folding case on a trail byte would turn 0x41 into 0x61 and wrongly match 乤, so no item may
    // match here.
    QTest::newRow("trail byte is no letter") << QByteArray("\x81\x41") << false << -1;
}

void MainWindowTest::selectByTextIgnoresAsciiCaseOnly() {
    QFETCH(QByteArray, prefix);
    QFETCH(bool, found);
    QFETCH(int, index);
    // A window of its own with the letter items, never shown; it is only used for selection.
    QtWindow letters(kLetterLayout);
    ComboBox& combo = letters.Combo(ComboBoxId("组合框"));
    QCOMPARE(combo.SelectByText(prefix.toStdString()), found);
    QCOMPARE(combo.SelectedIndex(), index);
}

// Nicknames as a hostile site may send them keep their characters through a list and a message
// box: control characters, direction marks, a very long name, a character outside the Basic
// Multilingual Plane. Bytes that are no GB18030 character come back as U+FFFD.
void MainWindowTest::hostileNicknamesKeepTheirCharacters_data() {
    QTest::addColumn<QByteArray>("nickname");  // as the site's page gave it, in GB18030
    QTest::addColumn<QString>("shown");
    QString longName;
    // 300 copies of one CJK character, well past any ordinary nickname length.
    for (int i = 0; i < 300; ++i) longName += QString::fromUtf8("观");
    // Converts a UTF-8 literal into the GB18030 bytes a page would carry.
    const auto gb = [](const char* utf8) { return QByteArray::fromStdString(Utf8ToAnsi(utf8)); };
    // Control characters are plain ASCII bytes, so they pass through unchanged on both sides.
    QTest::newRow("escape") << QByteArray("a\x1b[31mb") << QString::fromUtf8("a\x1b[31mb");
    QTest::newRow("direction marks")
        << gb("\u202Eabc\u200F观众") << QString::fromUtf8("\u202Eabc\u200F观众");
    QTest::newRow("300 characters") << gb(longName.toUtf8().constData()) << longName;
    QTest::newRow("outside the BMP") << gb("A\U0001F600") << QString::fromUtf8("A\U0001F600");
    // Neither 0xFF nor a lone 0x81 at the end forms a character, so each becomes one U+FFFD.
    QTest::newRow("no GB18030 character")
        << QByteArray("a\xFF\x81") << QString::fromUtf8("a\uFFFD\uFFFD");
}

void MainWindowTest::hostileNicknamesKeepTheirCharacters() {
    QFETCH(QByteArray, nickname);
    QFETCH(QString, shown);
    // The list reads back the ANSI form of what it shows, so for undecodable input it returns the
    // encoded U+FFFD, not the bytes that went in.
    const Text expected = Utf8ToAnsi(shown.toUtf8().toStdString());
    ListView& list = window_->List(ListId("超级列表框2"));
    list.SetRows({{"x", nickname.toStdString(), "100"}});
    QCOMPARE(Widget<QTreeWidget>("超级列表框2")->topLevelItem(0)->text(1), shown);
    QCOMPARE(list.Cell(0, 1), expected);
    QCOMPARE(list.Rows().at(0).at(1), expected);
    QString boxText;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    // Called on the window's thread, so it blocks until the polling timer answers the box.
    window_->ShowMessage(nickname.toStdString());
    QCOMPARE(boxText, shown);
}

// --- Closing -----------------------------------------------------------------------------------

void MainWindowTest::closeWhileWorkerWaits_data() {
    QTest::addColumn<bool>("honoursStop");
    QTest::newRow("worker stops when asked") << true;
    QTest::newRow("worker goes on for a while") << false;
}

// A worker calls the window without pause, so it waits for the window's thread when the user
// closes the window; the close must not wait for it for ever.
void MainWindowTest::closeWhileWorkerWaits() {
    QFETCH(bool, honoursStop);
    std::atomic<int> calls{0};
    std::atomic<bool> refusedAfterClose{false};
    bool handlerRan = false;
    window_->SetCloseHandler([&] { handlerRan = true; });
    QtWindow* window = window_.get();
    // The worker captures a raw pointer to the window, taken while the window is alive, rather
    // than the owning member.
    const WorkerHandle worker = window_->StartThread([&, window] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        // One worker stops when asked, the other keeps calling for up to 1.5 s and so also calls
        // after the close.
        while (honoursStop ? !ThisWorkerStopToken().stop_requested()
                           : std::chrono::steady_clock::now() < until) {
            // Each SetText waits for the window's thread, so at almost any moment the worker is
            // waiting on it.
            window->Status(StatusBarId("状态条2")).SetText(NumberToText(calls));
            ++calls;
        }
        // Refused calls touch nothing and give the neutral value.
        refusedAfterClose = window->Status(StatusBarId("状态条2")).GetText().empty();
    });
    // More than 20 calls show that the worker is running and its calls are going through before
    // the close starts.
    QTRY_VERIFY(calls > 20);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(window_->Frame().close());
    // Under 5 s, although the worker that ignores the stop may still call for up to 1.5 s.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(window_->Closed());
    QVERIFY(handlerRan);
    // By the time close returns, the worker has ended.
    QVERIFY(!worker.Running());
    QVERIFY(refusedAfterClose);
}

// The worker's message box runs an event loop on the window's thread, and the window is closed
// from inside it (the user cannot: the box is modal, but a handler can). The worker cannot end
// before the box does, so closing must not wait for it; it ends once the box is answered, and
// its calls after that are refused.
void MainWindowTest::closeFromInsideAWorkersMessageBox() {
    bool handlerRan = false;
    window_->SetCloseHandler([&] { handlerRan = true; });
    // Real text is set first, so an empty read afterwards can only mean the call was refused.
    window_->Edit(EditBoxId("编辑框1")).SetText("demo");
    QtWindow* window = window_.get();
    std::atomic<bool> boxReturned{false}, refusedAfter{false};
    const WorkerHandle worker = window_->StartThread([&, window] {
        window->ShowMessage("x");
        boxReturned = true;
        refusedAfter = window->Edit(EditBoxId("编辑框1")).GetText().empty();
    });
    qint64 closeTook = -1;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // The timer is stopped first, so the events that the close processes cannot run this slot
        // again.
        poll.stop();
        QElapsedTimer clock;
        clock.start();
        window->Frame().close();
        closeTook = clock.elapsed();
        // The box is answered only after the close has returned, so the close could not have
        // waited for the worker.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTRY_VERIFY_WITH_TIMEOUT(!worker.Running(), 5000);
    // Under 1 s, which rules out a close that waited for the blocked worker.
    QVERIFY2(closeTook >= 0 && closeTook < 1000, qPrintable(QString::number(closeTook)));
    QVERIFY(handlerRan);
    QVERIFY(window_->Closed());
    QVERIFY(boxReturned);
    QVERIFY(refusedAfter);
}

// While the close waits for the workers (here its handler waits, as the program's does), the
// window still paints, but no click or key reaches a control or its handler.
void MainWindowTest::closeTakesNoInput() {
    int logins = 0;
    window_->Button(ButtonId("按钮4")).SetClickHandler([&] { ++logins; });
    auto* account = Widget<QLineEdit>("编辑框1");
    // The account box has the focus, so typed keys would land in it if input got through.
    account->setFocus();
    bool tried = false;
    // The handler queues a click and typing 20 ms ahead, then waits 300 ms while processing
    // events, so the input arrives during the close.
    window_->SetCloseHandler([&] {
        QTimer::singleShot(20, this, [&] {
            QTest::mouseClick(Widget("按钮4"), Qt::LeftButton);
            QTest::keyClicks(account, "typed");
            tried = true;
        });
        window_->Wait(300);
    });
    QVERIFY(window_->Frame().close());
    // tried shows the input really was delivered inside the close, not after it.
    QVERIFY(tried);
    QCOMPARE(logins, 0);
    QCOMPARE(account->text(), QString());
    // Input left over after the close reaches nothing either.
    QTest::mouseClick(Widget("按钮4"), Qt::LeftButton);
    QCOMPARE(logins, 0);
}

}  // namespace roomdesk

// QTEST_MAIN creates the QApplication that the clipboard, message boxes and focus checks need.
QTEST_MAIN(roomdesk::MainWindowTest)
#include "main_window_test.moc"
