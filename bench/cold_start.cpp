// cold_start: the time from the start of a process to the window shown with its captcha picture,
// and the resident memory of the idle window, against the stand-in site run as a process of its
// own (so that the figure holds the window's memory alone).
//
//   cold_start [RUNS]
//
// Each run is a fresh process (this program again, with --window SETTINGS_FILE) doing what
// roomdesk's main() does: the settings file names the site's address, the Desk is built (it
// fetches the captcha picture from the site) and shown, on the offscreen platform. The time runs
// from the kernel's start time of the process (/proc/self/stat, in clock ticks since boot, so to
// 10 ms) to the first paint of the captcha's picture box, on CLOCK_BOOTTIME; the memory is VmRSS
// after two idle seconds. The baseline runs do the same with a bare Qt window of the same size
// and no site: what Qt itself costs.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/desk.h"
#include "form/main_window_layout.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

constexpr double kGoalSeconds = 0.5;
constexpr double kGoalMiB = 60;

// ---- In the measured process ----

// Seconds since this process started.
double SecondsSinceStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which ends with the last ')', begin with the third;
    // the start time is the 22nd.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
           static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void Serve(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves events until `widget` has been painted; gives the seconds since the process started
// at that paint, or -1 after ten seconds without one.
double SecondsToFirstPaint(QWidget& widget) {
    QEventLoop loop;
    double seconds = -1;
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && onPaint) std::exchange(onPaint, nullptr)();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        seconds = SecondsSinceStart();
        // The paint itself completes before the loop ends.
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    };
    widget.installEventFilter(&watch);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    widget.removeEventFilter(&watch);
    return seconds;
}

// What a measured process prints: "SECONDS MIB", or "-1 0" when the window did not show with
// its picture.
int MeasureWindow(int argc, char** argv, const char* settings) {
    InitWeb();
    QApplication app(argc, argv);
    const std::filesystem::path path(settings);
    Desk desk(ShellConfig{ProgramFilesIn(path.parent_path()),
                          SiteBaseAddress(path, kDefaultSiteAddress)});
    QtWindow& window = desk.Window();
    auto* picture = window.Frame().findChild<QLabel*>(QStringLiteral("图片框1"));
    window.Show();
    double seconds = SecondsToFirstPaint(*picture);
    if (picture->pixmap().isNull()) seconds = -1;
    Serve(2000);
    std::printf("%.4f %.1f\n", seconds, ResidentMiB());
    window.Frame().close();
    return 0;
}

int MeasureBareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget frame;
    const WindowLayout& layout = MainWindowLayout();
    frame.resize(layout.width, layout.height);
    frame.show();
    const double seconds = SecondsToFirstPaint(frame);
    Serve(2000);
    std::printf("%.4f %.1f\n", seconds, ResidentMiB());
    return 0;
}

// ---- In the driver ----

// Runs `argv` with its standard output read through a pipe; gives that output's first line, or
// leaves the process running and gives its first line when `keep` receives its id.
std::string FirstLineOf(const std::vector<std::string>& args, pid_t* keep = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (keep != nullptr) {
        *keep = pid;
    } else {
        waitpid(pid, nullptr, 0);
    }
    return line;
}

struct Run {
    double seconds = -1;
    double mib = 0;
};

std::vector<Run> Measure(const std::vector<std::string>& args, int runs) {
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        Run run;
        std::istringstream(FirstLineOf(args)) >> run.seconds >> run.mib;
        all.push_back(run);
    }
    return all;
}

Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

void PrintRow(const char* what, const std::vector<Run>& runs) {
    std::printf("  %-36s", what);
    for (const Run& run : runs) std::printf(" %5.0f ms %5.1f MiB |", run.seconds * 1000, run.mib);
    const Run median = Median(runs);
    std::printf(" median %4.0f ms %5.1f MiB\n", median.seconds * 1000, median.mib);
}

int Drive(int runs) {
    pid_t site = -1;
    const std::string address = FirstLineOf({ROOMDESK_SITE_PROGRAM}, &site);
    if (address.rfind("http://", 0) != 0) return std::fprintf(stderr, "no site\n"), 1;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("roomdesk-cold-start-" + std::to_string(getpid()));
    const std::filesystem::path settings = folder / kSettingsFileName;
    WriteSetting(settings, kSettingsSection, kSiteKey, address);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::vector<Run> bare = Measure({self, "--bare"}, runs);
    const std::vector<Run> window = Measure({self, "--window", settings.string()}, runs);
    kill(site, SIGTERM);
    waitpid(site, nullptr, 0);
    std::filesystem::remove_all(folder);

    std::printf("process start to the window shown with its captcha; VmRSS idle (%d runs):\n",
                runs);
    PrintRow("bare Qt window, no site (baseline)", bare);
    PrintRow("roomdesk window, site in a process", window);
    const Run median = Median(window);
    const bool shown =
        std::all_of(window.begin(), window.end(), [](const Run& run) { return run.seconds >= 0; });
    std::printf("goal: <= %.1f s: %s; <= %.0f MiB idle: %s\n", kGoalSeconds,
                shown && median.seconds <= kGoalSeconds ? "met" : "NOT met", kGoalMiB,
                median.mib <= kGoalMiB ? "met" : "NOT met");
    return shown ? 0 : 1;
}

}  // namespace
}  // namespace roomdesk

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--window" && argc > 2) return roomdesk::MeasureWindow(argc, argv, argv[2]);
    if (mode == "--bare") return roomdesk::MeasureBareWindow(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    return roomdesk::Drive(runs > 0 ? runs : 5);
}
