// The Qt window driven through the room flows that the Win32 window's test drives its window
// through, against the stand-in site named by ROOMDESK_TEST_SITE (fresh, with the twelve viewers'
// data), with mouse and key events as a user's; the transcript goes to the file named by
// ROOMDESK_TRANSCRIPT. scripts/windows-test.sh runs it beside the Win32 one and compares the two.
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/desk.h"
#include "form/main_window_layout.h"
#include "testing/room_flows.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk {

// Implements WindowHands for the Qt window. Each step finds its widget by object name under the
// window's frame and acts on it with QTest mouse or key events, so RunRoomFlows drives the window
// as a user would. When a name finds no widget, a warning is logged and the step does nothing.
class QtHands final : public WindowHands {
public:
    explicit QtHands(QtWindow& window) : window_(window) {
        // Message boxes are modal: read and close each one as it opens.
        closer_.setInterval(10);
        // Every 10 ms, if the active modal widget is a QMessageBox, its title and text are stored
        // joined by "|" and its Ok button is clicked. The timer also fires inside the box's own
        // modal event loop, so the flow can go on. TakeMessages hands these texts to the flows.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            messages_.push_back((box->windowTitle() + "|" + box->text()).toStdString());
            box->button(QMessageBox::Ok)->click();
        });
        closer_.start();
    }

    Window& Toolkit() override { return window_; }

    // The captcha counts as shown only once the label holds a non-null pixmap. A missing label
    // counts as not shown.
    bool CaptchaShown() override {
        const QLabel* picture = Widget<QLabel>(kCaptchaBox.name);
        return picture && !picture->pixmap().isNull();
    }

    void Type(std::string_view editBox, std::string_view text) override {
        if (auto* edit = Widget<QLineEdit>(editBox)) QTest::keyClicks(edit, Q(text));
    }

    void Click(std::string_view button) override {
        if (auto* push = Widget<QPushButton>(button)) QTest::mouseClick(push, Qt::LeftButton);
    }

    // Clicks the centre of the tab's rectangle on the bar rather than setting the index, so the
    // page change takes the same mouse path a user's click would.
    void ShowPage(std::string_view tabs, int page) override {
        auto* widget = Widget<QTabWidget>(tabs);
        if (!widget) return;
        QTabBar* bar = widget->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }

    void SelectRow(std::string_view list, int row) override {
        auto* view = Widget<QTreeWidget>(list);
        // A row at or past the item count is ignored, leaving the selection as it was.
        if (view && row < view->topLevelItemCount()) view->setCurrentItem(view->topLevelItem(row));
    }

    // Looks up the list's popup menu name in the layout; if several controls match, the last one
    // wins. Then it sends a mouse context-menu event to the viewport so the window opens its own
    // popup. It waits up to 5 s for the popup to show and clicks the centre of the action whose
    // text equals the item. When the popup never shows, nothing is clicked.
    void Choose(std::string_view list, std::string_view item) override {
        auto* view = Widget<QTreeWidget>(list);
        if (!view) return;
        std::string_view menuName;
        for (const ControlSpec& shape : MainWindowLayout().controls) {
            if (shape.name == list) menuName = shape.popupMenu;
        }
        // The point is in viewport coordinates; the event also needs it mapped to global
        // coordinates.
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QMenu& popup = window_.Menu(MenuId(menuName));
        if (!WaitFor([&] { return popup.isVisible(); }, 5000)) return;
        for (QAction* action : popup.actions()) {
            if (action->text() == Q(item)) {
                QTest::mouseClick(&popup, Qt::LeftButton, {},
                                  popup.actionGeometry(action).center());
                return;
            }
        }
        // No action matched, so the popup is closed rather than left open over later steps.
        popup.close();
    }

    // Reads each top-level item's text in every column, row by row, as UTF-8. Returns no rows when
    // the list is not found.
    std::vector<std::vector<std::string>> Rows(std::string_view list) override {
        std::vector<std::vector<std::string>> rows;
        const auto* view = Widget<QTreeWidget>(list);
        if (!view) return rows;
        for (int row = 0; row < view->topLevelItemCount(); ++row) {
            rows.emplace_back();
            for (int column = 0; column < view->columnCount(); ++column) {
                rows.back().push_back(view->topLevelItem(row)->text(column).toStdString());
            }
        }
        return rows;
    }

    std::string StatusText(std::string_view bar) override {
        // The window's status text is ANSI; it is converted so the transcript holds UTF-8.
        return AnsiToUtf8(window_.Status(StatusBarId(bar)).GetText());
    }

    // Returns the box texts recorded since the last call and leaves the store empty.
    std::vector<std::string> TakeMessages() override { return std::exchange(messages_, {}); }

    // Polls `done` every 20 ms. qWait keeps processing events meanwhile, so the window and the box
    // closer keep running. Returns false once more than `ms` has passed; with 5000 that is about
    // 250 polls.
    bool WaitFor(const std::function<bool()>& done, int ms) override {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > ms) return false;
            QTest::qWait(20);
        }
        return true;
    }

private:
    static QString Q(std::string_view utf8) {
        // The explicit size means the string_view need not end in a null.
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }

    template <class W>
    W* Widget(std::string_view name) {
        W* widget = window_.Frame().findChild<W*>(Q(name));
        if (!widget) qWarning("no widget %s", std::string(name).c_str());
        return widget;
    }

    QtWindow& window_;
    QTimer closer_;
    std::vector<std::string> messages_;
};

class RoomFlowsTranscript : public QObject {
    Q_OBJECT

private slots:
    // Needs both variables set. The cookie store is cleared so the run starts with no session. The
    // program files live in a temporary folder removed before and after the run. The transcript is
    // written only after the window is closed and the desk destroyed. The test fails if the write
    // does not succeed.
    void roomFlows() {
        const char* site = std::getenv("ROOMDESK_TEST_SITE");
        const char* transcript = std::getenv("ROOMDESK_TRANSCRIPT");
        QVERIFY2(site && transcript,
                 "ROOMDESK_TEST_SITE and ROOMDESK_TRANSCRIPT name no site or file");
        AllowTransfers();
        ClearCookieStore();
        const auto folder = std::filesystem::temp_directory_path() /
                            ("roomdesk-flows-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        auto desk = std::make_unique<Desk>(ShellConfig{ProgramFilesIn(folder), Text(site)});
        desk->Window().Show();
        std::string written;
        {
            // Scoped so the hands and their box-closing timer are gone before the frame is closed.
            QtHands hands(desk->Window());
            written = RunRoomFlows(hands, site);
        }
        desk->Window().Frame().close();
        desk.reset();
        std::filesystem::remove_all(folder);
        // Binary mode keeps the transcript's bytes, line endings included, exactly as the flows
        // wrote them.
        std::ofstream out(transcript, std::ios::binary);
        out << written;
        QVERIFY(out.good());
    }
};

}  // namespace roomdesk

QTEST_MAIN(roomdesk::RoomFlowsTranscript)
#include "room_flows_transcript.moc"
