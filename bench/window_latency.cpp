// window_latency: how late a 10 ms timer on the window's thread fires while the real window (the
// whole Desk, offscreen) runs a week update of 100,000 gift rows, 5,000 pages of 20, read from
// the stand-in site (in this process, on its own threads), totalled and shown. The same timer
// on the idle window, measured first, is the baseline.
//
//   window_latency [GIFT_ROWS]
//
// Prints p50, p99 and the maximum lateness of both; exits 1 when the update does not end with
// the ten largest totals shown.
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "app/desk.h"
#include "app/qt_text.h"
#include "ranking/rank_period.h"
#include "site/stand_in_site.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimerMs = 10;
constexpr double kGoalP99Ms = 50;
constexpr int kViewers = 20000;

// A 10 ms single-shot timer, started again each time it fires; each firing records how long
// after its due time it came.
class LatencyProbe {
public:
    LatencyProbe() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto late = Clock::now() - due_;
            lateMs_.push_back(std::chrono::duration<double, std::milli>(late).count());
            Arm();
        });
    }
    void Start() {
        lateMs_.clear();
        Arm();
    }
    void Stop() { timer_.stop(); }

    // "samples p50 p99 max", in milliseconds; gives p99.
    double Print(const char* what) {
        std::sort(lateMs_.begin(), lateMs_.end());
        const auto at = [this](double q) {
            return lateMs_[static_cast<std::size_t>(q * static_cast<double>(lateMs_.size() - 1))];
        };
        std::printf("  %-34s %8zu %8.2f %8.2f %8.2f\n", what, lateMs_.size(), at(0.5), at(0.99),
                    lateMs_.back());
        return at(0.99);
    }

private:
    void Arm() {
        due_ = Clock::now() + std::chrono::milliseconds(kTimerMs);
        timer_.start(kTimerMs);
    }

    QTimer timer_;
    Clock::time_point due_;
    std::vector<double> lateMs_;
};

// `rows` gifts of 100 today, by kViewers viewers of whom a few give most.
site::SiteData WeekOfGifts(int rows, const std::string& today) {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    std::mt19937 engine(20150203);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < rows; ++i) {
        const double u = unit(engine);
        const int viewer = static_cast<int>(kViewers * u * u * u);
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
        data.gifts.push_back({"观众" + std::to_string(viewer), today, time, 100});
    }
    return data;
}

// The largest total of the data, in gifts of 100.
int LargestTotal(const site::SiteData& data) {
    std::map<std::string, int> gifts;
    int largest = 0;
    for (const site::Gift& gift : data.gifts) largest = std::max(largest, ++gifts[gift.viewer]);
    return largest * 100;
}

// Serves the window's events until `done` holds or `seconds` pass.
bool ServeUntil(const std::function<bool()>& done, int seconds) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    check.start(50);
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void TriggerItem(QtWindow& window, const MenuItemId& item) {
    for (QAction* action : window.Menu(item.menu).actions()) {
        if (action->text() == FromUtf8(item.text)) action->trigger();
    }
}

int Run(int rows) {
    const std::string today = TodayLocalDate();
    const site::SiteData data = WeekOfGifts(rows, today);
    site::StandInSite site(data);
    site.SetToday(today);
    if (site.Start() < 0) return std::fprintf(stderr, "the site does not start\n"), 1;
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() /
        ("roomdesk-window-latency-" + std::to_string(::getpid()) + ".ini");
    ProgramFiles files = ProgramFilesIn(settings.parent_path());
    files.settings = settings;
    Desk desk(ShellConfig{files, site.BaseUrl()});
    QtWindow& window = desk.Window();
    window.Show();

    // Message boxes are modal: each is read and closed as it opens.
    QStringList messages;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&messages] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(20);
    window.Edit(kAccountBox).SetText("demo");
    window.Edit(kPasswordBox).SetText("demo123");
    window.Edit(kCaptchaTextBox).SetText(site.CaptchaDigits());
    window.Frame().findChild<QPushButton*>(QStringLiteral("按钮4"))->click();
    if (!ServeUntil([&] { return !messages.isEmpty(); }, 20) ||
        messages.first() != QString::fromUtf8("登录成功")) {
        return std::fprintf(stderr, "the login failed\n"), 1;
    }

    LatencyProbe probe;
    std::printf("lateness of a %d ms timer on the window's thread, in ms:\n", kTimerMs);
    std::printf("  %-34s %8s %8s %8s %8s\n", "", "samples", "p50", "p99", "max");
    probe.Start();
    ServeUntil([] { return false; }, 3);
    probe.Stop();
    probe.Print("idle window, 3 s (baseline)");

    const Text done = Utf8ToAnsi(kWeekPeriod.endStatus);
    const auto start = Clock::now();
    probe.Start();
    TriggerItem(window, kWeekPeriod.page.updateItem);
    const bool ended =
        ServeUntil([&] { return window.Status(kRankStatusBar).GetText() == done; }, 600);
    probe.Stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    char what[64];
    std::snprintf(what, sizeof what, "week update, %.1f s", seconds);
    const double p99 = probe.Print(what);
    std::printf("  (%d gift rows, %d pages of 20, two fixed 1 s waits included)\n", rows,
                (rows + 19) / 20);
    std::printf("goal: p99 <= %.0f ms during the update: %s\n", kGoalP99Ms,
                p99 <= kGoalP99Ms ? "met" : "NOT met");

    const auto* week = window.Frame().findChild<QTreeWidget*>(QStringLiteral("超级列表框4"));
    const bool shown = ended && week->topLevelItemCount() == 10 &&
                       week->topLevelItem(0)->text(2).toInt() == LargestTotal(data);
    if (!shown) std::fprintf(stderr, "the update did not show the largest total first\n");
    window.Frame().close();
    std::filesystem::remove(settings);
    return shown ? 0 : 1;
}

}  // namespace
}  // namespace roomdesk

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    roomdesk::InitWeb();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    return roomdesk::Run(rows > 0 ? rows : 100000);
}
