#include "cli_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "cli/cli_app.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "web/web_session.h"

namespace roomdesk::cli::testing {

std::optional<std::string> ScriptedConsole::ReadLine(std::string_view prompt) {
    prompts_.emplace_back(prompt);
    // The prompt is recorded even when the script has run out, and the empty result then reads
    // like end of input.
    if (lines_.empty()) return std::nullopt;
    const Line line = std::move(lines_.front());
    lines_.pop_front();
    // The line is produced only now, so its text can depend on what the command has already done,
    // such as the captcha it fetched.
    return line();
}

std::optional<std::string> ScriptedConsole::ReadSecret(std::string_view prompt) {
    std::optional<std::string> line = ReadLine(prompt);
    // ReadLine has just pushed this prompt, so back() is it; the mark is added even when no line
    // was left.
    prompts_.back() += "(secret)";
    return line;
}

void CliSiteTest::SetUp() {
    // The per-process counter combined with the pid keeps folders apart, e.g. the third test in
    // process 1234 gets roomdesk-cli-test-1234-3.
    static std::atomic<int> folders{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("roomdesk-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(++folders));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    AllowTransfers();
    // The store is cleared here as well as in TearDown, so no session left by an earlier test is
    // seen.
    ClearCookieStore();
    ASSERT_GT(site_.Start(), 0);
    UseFiles(ProgramFilesIn(folder_));
}

void CliSiteTest::UseFiles(ProgramFiles files) {
    files_ = std::move(files);
    if (!files_.unusable.empty()) return;  // no place for the files: nothing to write
    ASSERT_TRUE(WriteSetting(files_.settings, kSettingsSection, kSiteKey, site_.BaseUrl()));
}

void CliSiteTest::TearDown() {
    ClearCookieStore();
    std::filesystem::remove_all(folder_);
}

CliRun CliSiteTest::Run(std::initializer_list<std::string> args) {
    ScriptedConsole console;
    return Run(args, console);
}

CliRun CliSiteTest::Run(std::initializer_list<std::string> args, ScriptedConsole& console) {
    // The date set by SetToday takes precedence; without it, commands use the local date.
    const int code = RunCli(std::vector<std::string>(args), console, files_,
                            today_ ? today_ : TodayFunction(TodayLocalDate));
    return {code, console.OutText(), console.ErrText()};
}

void CliSiteTest::LogIn() {
    ScriptedConsole console;
    console.Type([this] { return site_.CaptchaDigits(); });
    const CliRun run = Run({"login", "--nickname", "demo", "--password", "demo123"}, console);
    ASSERT_EQ(run.code, 0) << run.err;
}

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    // Only the permission bits are kept, e.g. 0100600 gives 0600; a path that cannot be stat'ed
    // gives 0.
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

}  // namespace roomdesk::cli::testing
