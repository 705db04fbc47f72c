// win32_start: the time from the start of a process to the stand-in site seeing its captcha
// request, for roomdesk.exe and for a bare Win32 window that fetches the same picture with WinHTTP
// (bare_win32_window.exe, beside this program), measured in one run under Wine or Windows.
//
//   win32_start SITE ROOMDESK_EXE [RUNS]
//
// SITE is the base address of a stand-in site started with --test (scripts/windows-test.sh starts
// one), whose request log gives the time each request reached it, by the system's clock. Each run
// is a fresh process started by CreateProcessW; the time runs from just before that call to the
// site's time of the process's captcha request. The process is then ended.
// roomdesk.exe runs from a copy in a folder of its own, beside a settings file that names the
// site. One unmeasured run of each program first, then RUNS (default 5) of each, in turns.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "form/main_window_layout.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "web/web_request.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

constexpr double kGoalRatio = 2.5;
// The site's captcha picture, as the login asks for it.
constexpr std::string_view kCaptchaPath = "/member/login/captcha";
constexpr DWORD kRequestWaitMs = 10000;
constexpr DWORD kEndWaitMs = 5000;
constexpr int kLogPollMs = 20;

// Microseconds since 1970 by the system's clock, as the site's log gives them.
std::int64_t NowUs() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const std::uint64_t ticks =  // 100 ns since 1601
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr std::uint64_t kTicksFrom1601To1970 = 116444736000000000ULL;
    return static_cast<std::int64_t>((ticks - kTicksFrom1601To1970) / 10);
}

// The site's time of the first captcha request in its log; nullopt when there is none yet.
std::optional<std::int64_t> CaptchaRequestUs(const std::string& site) {
    const WebResponse response = WebRequest(site + "/__test/requests");
    const auto log = nlohmann::json::parse(response.body, nullptr, false);
    if (!log.is_array()) return std::nullopt;
    for (const auto& request : log) {
        if (request.value("target", "").starts_with(kCaptchaPath)) {
            return request.value("receivedUs", std::int64_t{0});
        }
    }
    return std::nullopt;
}

// Starts `commandLine`, waits for its captcha request to reach the site and ends it again.
// Gives the seconds from the start to that request, or -1 when none came.
double MeasureOnce(const std::string& site, std::wstring commandLine) {
    WebRequest(site + "/__test/requests/clear", kPost);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const std::int64_t startUs = NowUs();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    // Idle at its message loop, each program has sent its request; the log is read after that, so
    // that this process takes no time from the one measured.
    WaitForInputIdle(process.hProcess, kRequestWaitMs);
    std::optional<std::int64_t> requestUs = CaptchaRequestUs(site);
    for (DWORD waited = 0; !requestUs && waited < kRequestWaitMs; waited += kLogPollMs) {
        Sleep(kLogPollMs);
        requestUs = CaptchaRequestUs(site);
    }
    // Only the start is measured: the process is ended at once, not closed, which for roomdesk.exe
    // would take its close's time too.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, kEndWaitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return requestUs ? static_cast<double>(*requestUs - startUs) / 1e6 : -1;
}

double Median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void PrintRow(const char* what, const std::vector<double>& runs) {
    std::printf("  %-40s", what);
    for (double seconds : runs) std::printf(" %5.0f ms |", seconds * 1000);
    std::printf(" median %4.0f ms\n", Median(runs) * 1000);
}

std::wstring Quoted(const std::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

int Drive(const std::string& site, const std::filesystem::path& roomdesk, int runs) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path bare =
        std::filesystem::path(self).parent_path() / "bare_win32_window.exe";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("roomdesk-win32-start-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / roomdesk.filename();
    std::filesystem::copy_file(roomdesk, copy, std::filesystem::copy_options::overwrite_existing);
    WriteSetting(folder / Utf8Path(kSettingsFileName), kSettingsSection, kSiteKey, site);

    const WindowLayout& layout = MainWindowLayout();
    const std::wstring captcha(kCaptchaPath.begin(), kCaptchaPath.end());
    const std::wstring bareLine = Quoted(bare) + L" " + std::wstring(site.begin(), site.end()) +
                                  captcha + L"?_t=0.1 " + std::to_wstring(layout.width) + L" " +
                                  std::to_wstring(layout.height);
    const std::wstring roomdeskLine = Quoted(copy);

    MeasureOnce(site, bareLine);
    MeasureOnce(site, roomdeskLine);
    std::vector<double> bareRuns;
    std::vector<double> roomdeskRuns;
    for (int i = 0; i < runs; ++i) {
        bareRuns.push_back(MeasureOnce(site, bareLine));
        roomdeskRuns.push_back(MeasureOnce(site, roomdeskLine));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    std::printf("process start to the site seeing the captcha request (%d runs each):\n", runs);
    PrintRow("bare Win32 window, WinHTTP (baseline)", bareRuns);
    PrintRow("roomdesk.exe", roomdeskRuns);
    const auto failed = [](const std::vector<double>& all) {
        return std::any_of(all.begin(), all.end(), [](double seconds) { return seconds < 0; });
    };
    if (failed(bareRuns) || failed(roomdeskRuns)) {
        std::printf("a run sent no captcha request (-1 ms)\n");
        return 1;
    }
    const double ratio = Median(roomdeskRuns) / Median(bareRuns);
    std::printf("roomdesk.exe / bare window: %.1f x; goal <= %.1f x: %s\n", ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "NOT met");
    return 0;
}

}  // namespace
}  // namespace roomdesk

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: win32_start SITE ROOMDESK_EXE [RUNS]\n");
        return 2;
    }
    roomdesk::InitWeb();
    const std::wstring site = argv[1];  // an address: ASCII
    const int runs = argc > 3 ? _wtoi(argv[3]) : 5;
    return roomdesk::Drive(std::string(site.begin(), site.end()), argv[2], runs > 0 ? runs : 5);
}
