// The real window end to end against the stand-in site: log in, update the week from its popup
// menu, see the ten rows, grant the second viewer, check the roster and see that viewer, remove
// it; the window keeps answering while the update runs.
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/desk.h"
#include "app/qt_text.h"
#include "audit/audit_log.h"
#include "ranking/rank_period.h"
#include "site/stand_in_site.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk {

class RoomFlowWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logInRankGrantCheckAndRemove();
    void aListRewrittenUnderAnOpenMenu_data();
    void aListRewrittenUnderAnOpenMenu();
    void closeWhileAFlowWaitsForTheSite_data();
    void closeWhileAFlowWaitsForTheSite();

private:
    template <class W>
    W* Widget(const char* utf8Name) {
        W* widget = window_->Frame().findChild<W*>(QString::fromUtf8(utf8Name));
        if (!widget) qFatal("no widget %s", utf8Name);
        return widget;
    }
    // Right-clicks the list and clicks the item of the menu that pops up.
    void ChoosePopupItem(const char* list, const char* menu, const char* item);
    // Right-clicks the list at `at` (of its viewport), as the mouse does: the press selects the
    // row under it, then the menu pops up.
    void RightClick(const char* list, const char* menu, QPoint at);
    // Clicks the item of the open menu.
    void ClickItem(const char* menu, const char* item);
    // Logs in through the settings page.
    void LogIn();
    // The text of the next message box, closed with its OK button.
    QString NextMessage();

    std::string today_;
    std::unique_ptr<site::StandInSite> site_;
    std::filesystem::path settings_;
    std::unique_ptr<Desk> desk_;
    QtWindow* window_ = nullptr;
    QStringList messages_;
    QTimer messageCloser_;
};

void RoomFlowWindowTest::init() {
    AllowTransfers();
    ClearCookieStore();
    today_ = TodayLocalDate();
    site_ = std::make_unique<site::StandInSite>(site::SiteData::TwelveViewers(today_));
    site_->SetToday(today_);
    QVERIFY(site_->Start() > 0);
    settings_ = std::filesystem::temp_directory_path() /
                ("roomdesk-window-flow-" + std::to_string(::getpid())) /
                Utf8Path(kSettingsFileName);
    desk_ = std::make_unique<Desk>(
        ShellConfig{ProgramFilesIn(settings_.parent_path()), site_->BaseUrl()});
    window_ = &desk_->Window();
    window_->Show();

    // Message boxes are modal: read and close each one as it opens.
    messageCloser_.setInterval(10);
    connect(&messageCloser_, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        QCOMPARE(box->windowTitle(), QString::fromUtf8("信息："));
        messages_ << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    messageCloser_.start();
}

void RoomFlowWindowTest::cleanup() {
    messageCloser_.stop();
    if (desk_) window_->Frame().close();
    desk_.reset();
    site_.reset();
    std::filesystem::remove_all(settings_.parent_path());
}

void RoomFlowWindowTest::ChoosePopupItem(const char* list, const char* menu, const char* item) {
    QTreeWidget* view = Widget<QTreeWidget>(list);
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QMenu& popup = window_->Menu(MenuId(menu));
    QTRY_VERIFY(popup.isVisible());
    QCOMPARE(popup.pos(), view->viewport()->mapToGlobal(at) + QPoint(3, 3));
    ClickItem(menu, item);
}

void RoomFlowWindowTest::RightClick(const char* list, const char* menu, QPoint at) {
    QTreeWidget* view = Widget<QTreeWidget>(list);
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    QTRY_VERIFY(window_->Menu(MenuId(menu)).isVisible());
}

void RoomFlowWindowTest::ClickItem(const char* menu, const char* item) {
    QMenu& popup = window_->Menu(MenuId(menu));
    QAction* chosen = nullptr;
    for (QAction* action : popup.actions()) {
        if (action->text() == QString::fromUtf8(item)) chosen = action;
    }
    QVERIFY(chosen);
    QTest::mouseClick(&popup, Qt::LeftButton, {}, popup.actionGeometry(chosen).center());
}

QString RoomFlowWindowTest::NextMessage() {
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!messages_.isEmpty(), 20000); }();
    return messages_.isEmpty() ? QString() : messages_.takeFirst();
}

void RoomFlowWindowTest::LogIn() {
    QTest::keyClicks(Widget<QLineEdit>("编辑框1"), "demo");
    QTest::keyClicks(Widget<QLineEdit>("编辑框2"), "demo123");
    QTest::keyClicks(Widget<QLineEdit>("编辑框3"), QString::fromStdString(site_->CaptchaDigits()));
    QTest::mouseClick(Widget<QPushButton>("按钮4"), Qt::LeftButton);
    QCOMPARE(NextMessage(), QString::fromUtf8("登录成功"));
}

void RoomFlowWindowTest::logInRankGrantCheckAndRemove() {
    LogIn();

    // The update runs on its worker, waiting two seconds in all: the window goes on answering.
    ChoosePopupItem("超级列表框4", "菜单2", "&更新排名");
    QElapsedTimer running;
    running.start();
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(20);
    const Text done = Utf8ToAnsi("更新完毕！");
    QTRY_VERIFY_WITH_TIMEOUT(window_->Status(StatusBarId("状态条1")).GetText() == done, 30000);
    ticker.stop();
    QVERIFY2(running.elapsed() >= 1900, "the finishing waits two seconds");
    // A tick every 20 ms; a window blocked by the update would have missed most of them.
    QVERIFY2(ticks >= running.elapsed() / 20 / 2, qPrintable(QString::number(ticks)));

    QTreeWidget* week = Widget<QTreeWidget>("超级列表框4");
    QCOMPARE(week->topLevelItemCount(), 10);
    const char* const labels[] = {"第一名", "第二名", "第三名", "第四名", "第五名",
                                  "第六名", "第七名", "第八名", "第九名", "第十名"};
    for (int row = 0; row < 10; ++row) {
        const QTreeWidgetItem* item = week->topLevelItem(row);
        QCOMPARE(item->text(0), QString::fromUtf8(labels[row]));
        QCOMPARE(item->text(1), QString::fromUtf8("观众") + QString::number(row + 1));
        QCOMPARE(item->text(2), QString::number(100 * (12 - row)));
    }

    week->setCurrentItem(week->topLevelItem(1));
    ChoosePopupItem("超级列表框4", "菜单2", "&赐予房管");
    QCOMPARE(NextMessage(), QString::fromUtf8("谢主隆恩！！！"));

    ChoosePopupItem("超级列表框9", "cd5", "检查后宫");
    const Text checked = Utf8ToAnsi("后宫检查完毕！");
    QTRY_VERIFY_WITH_TIMEOUT(window_->Status(StatusBarId("状态条2")).GetText() == checked, 20000);
    QTreeWidget* roster = Widget<QTreeWidget>("超级列表框9");
    QCOMPARE(roster->topLevelItemCount(), 2);
    QTreeWidgetItem* granted = nullptr;
    for (int row = 0; row < roster->topLevelItemCount(); ++row) {
        if (roster->topLevelItem(row)->text(1) == QString::fromUtf8("观众2")) {
            granted = roster->topLevelItem(row);
        }
    }
    QVERIFY(granted);
    QVERIFY(granted->text(2).startsWith(QString::fromStdString(today_)));
    const std::string uid = granted->text(0).toStdString();

    roster->setCurrentItem(granted);
    ChoosePopupItem("超级列表框9", "cd5", "打入冷宫");
    QCOMPARE(NextMessage(), QString::fromUtf8("打入冷宫成功！请重新检查后宫！"));
    for (const auto& administrator : site_->Data().administrators) {
        QVERIFY(administrator.uid != uid);
    }

    // Both changes are in the audit trail beside the settings file.
    const auto audit = ReadAuditFile(settings_.parent_path() / "audit.jsonl");
    QVERIFY(audit && audit->size() == 2);
    QVERIFY((*audit)[0]["nickname"] == "观众2" && (*audit)[0]["from"] == "week");
    QVERIFY((*audit)[1]["uid"] == uid && (*audit)[1]["from"] == "roster");
}

void RoomFlowWindowTest::aListRewrittenUnderAnOpenMenu_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("keyNow");  // what row 1 holds in its key column after the rewrite
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");  // whether the grant or removal reached the site
    struct Case {
        const char* name;
        const char* list;
        const char* menu;
        const char* item;
        const char* keyNow;
        const char* message;
        bool sent;
    };
    const Case cases[] = {
        {"day: another viewer", "超级列表框2", "菜单", "赐予房管", "观众9",
         "排名已经更新，请重新选择要赐予房管的人", false},
        {"week: another viewer", "超级列表框4", "菜单2", "&赐予房管", "观众9",
         "排名已经更新，请重新选择要赐予房管的人", false},
        {"month: the same viewer", "超级列表框6", "菜单3", "赐&予房管", "观众2", "谢主隆恩！！！",
         true},
        {"quarter: another viewer", "超级列表框8", "菜单4", "赐予&房管", "观众9",
         "排名已经更新，请重新选择要赐予房管的人", false},
        {"roster: another administrator", "超级列表框9", "cd5", "打入冷宫", "8",
         "后宫名单已经更新，请重新选择要打入冷宫的房管", false},
        {"roster: the same administrator", "超级列表框9", "cd5", "打入冷宫", "7",
         "打入冷宫成功！请重新检查后宫！", true},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.name) << QString::fromUtf8(c.list) << QString::fromUtf8(c.menu)
                              << QString::fromUtf8(c.item) << QString::fromUtf8(c.keyNow)
                              << QString::fromUtf8(c.message) << c.sent;
    }
}

// The owner right-clicks row 1, and while the menu is open a worker rewrites the list in one
// call (as an update's end or a roster check does); the item then acts on the person the owner
// chose, or on nobody.
void RoomFlowWindowTest::aListRewrittenUnderAnOpenMenu() {
    QFETCH(QString, list);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, keyNow);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    LogIn();
    const bool roster = list == QString::fromUtf8("超级列表框9");
    const int keyColumn = roster ? 0 : 1;
    const auto row = [&](const QString& key) -> ListView::Row {
        const Text k = ToText(key);
        return roster ? ListView::Row{k, "x", "d"} : ListView::Row{"", k, "100"};
    };
    const std::string name = list.toStdString();
    auto* pages = Widget<QTabWidget>("选择夹1");
    pages->setCurrentIndex(roster ? 2 : 1);
    if (!roster) {
        const int period = list.back().digitValue() / 2 - 1;  // 2, 4, 6, 8 -> 0 to 3
        Widget<QTabWidget>("高级选择夹1")->setCurrentIndex(period);
    }
    // Row 1 holds viewer 观众2, or the administrator with uid 7.
    window_->List(ListId(name)).SetRows({row(roster ? "6" : "观众1"), row(roster ? "7" : "观众2")});
    QTreeWidget* view = Widget<QTreeWidget>(name.c_str());
    RightClick(name.c_str(), menu.toUtf8().constData(),
               view->visualItemRect(view->topLevelItem(1)).center());
    std::atomic<bool> rewritten{false};
    std::thread rewrite([&] {
        window_->List(ListId(name)).SetRows({row(roster ? "6" : "观众1"), row(keyNow)});
        rewritten = true;
    });
    // The worker's call runs on this thread, which serves its events meanwhile.
    QTRY_VERIFY(rewritten);
    rewrite.join();
    QVERIFY(window_->Menu(MenuId(menu.toStdString())).isVisible());
    QCOMPARE(view->topLevelItem(1)->text(keyColumn), keyNow);
    site_->ClearRequests();

    ClickItem(menu.toUtf8().constData(), item.toUtf8().constData());

    QCOMPARE(NextMessage(), message);
    const auto requests = site_->Requests();
    if (!sent) {
        QVERIFY(requests.empty());
    } else if (roster) {
        QCOMPARE(requests.back().target, std::string("/room/my/del_admin?del_uid=7"));
    } else {
        QCOMPARE(requests.back().target, std::string("/room/my/add_admin"));
        QVERIFY(requests.back().body.find("&nickname=%E8%A7%82%E4%BC%97%32") != std::string::npos);
    }
}

void RoomFlowWindowTest::closeWhileAFlowWaitsForTheSite_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("huge");  // a huge page sent slowly instead of a page held back
    struct Case {
        const char* name;
        const char* list;
        const char* menu;
        const char* item;
        bool huge;
    };
    const Case cases[] = {
        {"day update, page held", "超级列表框2", "菜单", "更新排名", false},
        {"week update, page held", "超级列表框4", "菜单2", "&更新排名", false},
        {"month update, page held", "超级列表框6", "菜单3", "更&新排名", false},
        {"quarter update, page held", "超级列表框8", "菜单4", "更新&排名", false},
        {"roster check, page held", "超级列表框9", "cd5", "检查后宫", false},
        {"week update, huge page", "超级列表框4", "菜单2", "&更新排名", true},
        {"roster check, huge page", "超级列表框9", "cd5", "检查后宫", true},
    };
    for (const Case& c : cases) {
        QTest::newRow(c.name) << QString::fromUtf8(c.list) << QString::fromUtf8(c.menu)
                              << QString::fromUtf8(c.item) << c.huge;
    }
}

// The owner closes the window (twice) while a flow's worker waits for a site that holds every
// page for a long time, or sends a huge one slowly: the window closes within the workers' grace,
// the program's end does not wait for the site either, and nothing is written or shown once the
// window has closed. A close that waited out the grace would mean that the worker was never told to
// stop.
void RoomFlowWindowTest::closeWhileAFlowWaitsForTheSite() {
    QFETCH(QString, list);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(bool, huge);
    LogIn();
    site_->ClearRequests();
    if (huge) {
        site_->AddFault(
            {.oversizeBytes = std::size_t{64} << 20, .bytesPerSecond = std::size_t{256} * 1024});
    } else {
        site_->AddFault({.delayMs = 30000});
    }
    ChoosePopupItem(list.toUtf8().constData(), menu.toUtf8().constData(),
                    item.toUtf8().constData());
    QTRY_VERIFY_WITH_TIMEOUT(!site_->Requests().empty(), 5000);

    QElapsedTimer clock;
    clock.start();
    window_->Frame().close();
    // A second close, as a double click on the close box sends, finds nothing left to do.
    window_->Frame().close();
    const qint64 closeTook = clock.elapsed();
    QVERIFY(window_->Closed());
    // The transfers are aborted, so the worker ends long before its grace runs out.
    QVERIFY2(closeTook < std::chrono::milliseconds(kWorkerGrace).count(),
             qPrintable(QString::number(closeTook)));

    const auto folder = settings_.parent_path();
    const auto snapshot = [&] {
        QStringList files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files << QString::fromStdString(entry.path().filename().string()) +
                         QString::number(entry.file_size());
        }
        files.sort();
        return files;
    };
    QVERIFY(std::filesystem::exists(settings_));
    const QStringList atClose = snapshot();
    QTest::qWait(300);
    clock.restart();
    desk_.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(snapshot(), atClose);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("|")));
}

}  // namespace roomdesk

QTEST_MAIN(roomdesk::RoomFlowWindowTest)
#include "room_flow_window_test.moc"
