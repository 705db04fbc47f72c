// The session kept in the cookie jar when more than one roomdesk-cli runs at once, when a login
// fails or is cut short, and when it cannot be saved; and the terminal left as it was found when
// a login is stopped at the password prompt; a ranking under a memory limit. The other runs are
// real processes: the copy of roomdesk-cli in the test's folder, which keeps its files beside
// itself.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "settings/atomic_file.h"
#include "settings/program_files.h"

extern char** environ;

namespace roomdesk::cli::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

site::SiteData TwoAccounts() {
    site::SiteData data = site::SiteData::TwelveViewers(site::LocalDate());
    data.accounts.push_back({"other", "secret2"});
    return data;
}

class CliSessionTest : public CliSiteTest {
protected:
    CliSessionTest() : CliSiteTest(TwoAccounts()) {}

    fs::path Jar() const { return Folder() / kCookieJarName; }
    Bytes JarBytes() const {
        Bytes bytes;
        EXPECT_EQ(ReadWholeFile(Jar(), bytes), FileReadResult::kRead);
        return bytes;
    }

    // Starts the copy of roomdesk-cli beside the test's settings file with `args`, its input
    // empty and its output kept in files of the folder; gives its process id. With a
    // `launcher` (a program found on the path and its arguments), that runs the copy.
    pid_t Start(std::vector<std::string> args, std::vector<std::string> launcher = {}) {
        const fs::path program = Folder() / "roomdesk-cli";
        if (!fs::exists(program)) fs::copy_file(ROOMDESK_CLI_PROGRAM, program);
        launcher.push_back(program.string());
        std::string path = launcher.front();
        std::vector<char*> argv;
        argv.reserve(launcher.size() + args.size() + 1);
        for (std::string& arg : launcher) argv.push_back(arg.data());
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        const std::string out = (Folder() / "out.txt").string();
        const std::string err = (Folder() / "err.txt").string();
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawnp(&pid, path.c_str(), &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits until a request for a gift-income page has reached the site: the other run has
    // loaded the jar by then, and the site holds its answer back.
    void AwaitRankingUnderWay() {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            for (const site::RecordedRequest& request : site_.Requests()) {
                if (request.target.starts_with("/room/my/profit")) return;
            }
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "the ranking never asked for a page";
    }
};

TEST_F(CliSessionTest, ALogoutDuringARankingStaysLoggedOut) {
    LogIn();
    site_.AddFault({.pathPrefix = "/room/my/profit", .delayMs = 1500, .times = 1});
    const pid_t ranking = Start({"rank", "week"});
    AwaitRankingUnderWay();
    EXPECT_EQ(Run({"logout"}).err, "Logged out.\n");
    EXPECT_EQ(Wait(ranking), 0);
    EXPECT_FALSE(fs::exists(Jar()));
    const CliRun after = Run({"rank", "day"});
    EXPECT_EQ(after.code, 4);
    EXPECT_EQ(after.err,
              "roomdesk-cli: the login has expired or is missing; log in again "
              "(roomdesk-cli login)\n");
}

TEST_F(CliSessionTest, ALoginAsAnotherAccountDuringARankingIsKept) {
    LogIn();
    const Bytes first = JarBytes();
    site_.AddFault({.pathPrefix = "/room/my/profit", .delayMs = 1500, .times = 1});
    const pid_t ranking = Start({"rank", "week"});
    AwaitRankingUnderWay();
    ScriptedConsole console;
    console.Type([this] { return site_.CaptchaDigits(); });
    ASSERT_EQ(Run({"login", "--nickname", "other", "--password", "secret2"}, console).code, 0);
    const Bytes second = JarBytes();
    ASSERT_NE(second, first);
    EXPECT_EQ(Wait(ranking), 0);
    EXPECT_EQ(JarBytes(), second);
}

TEST_F(CliSessionTest, ALoginThatFailsOrIsCutShortKeepsTheWorkingSession) {
    LogIn();
    const Bytes working = JarBytes();
    const std::string ranking = Run({"rank", "day", "--format", "csv"}).out;
    ASSERT_NE(ranking, "rank,label,nickname,total\r\n");
    struct Case {
        const char* what;
        std::string password;
        std::vector<std::string> typed;  // "digits" stands for the captcha's digits
        int code;
    } cases[] = {
        {"wrong captcha", "demo123", {"0"}, 1},
        {"wrong password", "nope", {"digits"}, 1},
        {"input ends at the captcha", "demo123", {}, 2},
        {"empty captcha line", "demo123", {" \t"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole console;
        for (const std::string& line : c.typed) {
            console.Type([this, line] { return line == "digits" ? site_.CaptchaDigits() : line; });
        }
        EXPECT_EQ(Run({"login", "--nickname", "demo", "--password", c.password}, console).code,
                  c.code);
        EXPECT_EQ(JarBytes(), working);
        EXPECT_EQ(Run({"rank", "day", "--format", "csv"}).out, ranking);
    }
}

TEST_F(CliSessionTest, TheCaptchaLineIsTrimmedAndAnEmptyOneOnATerminalAsksAgain) {
    ScriptedConsole trimmed;
    trimmed.Type([this] { return " \t" + site_.CaptchaDigits() + "\t "; });
    EXPECT_EQ(Run({"login", "--nickname", "demo", "--password", "demo123"}, trimmed).code, 0)
        << trimmed.ErrText();

    ScriptedConsole terminal;
    terminal.BeTerminal();
    terminal.Type("  ");
    terminal.Type([this] { return site_.CaptchaDigits(); });
    EXPECT_EQ(Run({"login", "--nickname", "demo", "--password", "demo123"}, terminal).code, 0)
        << terminal.ErrText();
    EXPECT_EQ(terminal.Prompts(), (std::vector<std::string>{"Captcha: ", "Captcha: "}));
}

TEST_F(CliSessionTest, ALogoutThatCannotDeleteTheJarSaysSo) {
    LogIn();
    ASSERT_EQ(::chmod(Folder().c_str(), 0500), 0);
    const CliRun run = Run({"logout"});
    ::chmod(Folder().c_str(), 0700);
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err,
              "roomdesk-cli: cannot delete the session " + Jar().string() + "; still logged in\n");
    EXPECT_TRUE(fs::exists(Jar()));
}

TEST_F(CliSessionTest, ALogoutDeletesNoFolderThatStandsInTheJarsPlace) {
    // No session is kept in a folder; an empty one is as much the owner's as a full one.
    fs::create_directories(Jar());
    const CliRun run = Run({"logout"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "No session was kept.\n");
    EXPECT_TRUE(fs::is_directory(Jar()));
}

TEST_F(CliSessionTest, ALoginWhoseSessionCannotBeSavedFailsWithThree) {
    ASSERT_EQ(::chmod(Folder().c_str(), 0500), 0);
    ScriptedConsole console;
    console.Type([this] { return site_.CaptchaDigits(); });
    const CliRun run = Run({"login", "--nickname", "demo", "--password", "demo123"}, console);
    ::chmod(Folder().c_str(), 0700);
    EXPECT_EQ(run.code, 3);
    EXPECT_NE(run.err.find("登录成功\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot save the session to " + Jar().string()), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(Jar()));
}

// Reads what the terminal's other end shows until `text` appeared; false after five seconds.
bool AwaitOutput(int terminal, const std::string& text) {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) != 1) continue;
        char buffer[256];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(got));
        if (seen.find(text) != std::string::npos) return true;
    }
    return false;
}

bool Echoes(int terminal) {
    termios settings{};
    EXPECT_EQ(::tcgetattr(terminal, &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

TEST_F(CliSessionTest, AStopAtThePasswordPromptLeavesTheTerminalEchoing) {
    const fs::path program = Folder() / "roomdesk-cli";
    fs::copy_file(ROOMDESK_CLI_PROGRAM, program);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // The command's standard streams are a terminal that is not its session's: the end of
        // a session's leader would reset the terminal by itself, which a shell outlives.
        int terminal = -1;
        int command = -1;
        ASSERT_EQ(::openpty(&terminal, &command, nullptr, nullptr, nullptr), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(command, 0);
            ::dup2(command, 1);
            ::dup2(command, 2);
            ::execl(program.c_str(), program.c_str(), "login", "--nickname", "demo", nullptr);
            ::_exit(127);
        }
        ASSERT_TRUE(AwaitOutput(terminal, "Password: "));
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (Echoes(command) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_FALSE(Echoes(command)) << "the password would be shown";
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (kUnderThreadSanitizer) {
            // ThreadSanitizer holds a signal back until the interrupted read has returned, and
            // the command then ends through that read's failure (exit code 2), not by the signal.
            EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0))
                << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        }
        EXPECT_TRUE(Echoes(command));
        ::close(command);
        ::close(terminal);
    }
}

// The soft and the hard limit of /proc/<pid>/limits's line that starts with `name`.
std::string Limits(pid_t pid, const std::string& name) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (!line.starts_with(name)) continue;
        std::istringstream values(line.substr(name.size()));
        std::string soft;
        std::string hard;
        values >> soft >> hard;
        return soft.append(" ").append(hard);
    }
    return {};
}

TEST_F(CliSessionTest, ALoginWaitingForThePasswordCanWriteNoCoreFile) {
    const fs::path program = Folder() / "roomdesk-cli";
    fs::copy_file(ROOMDESK_CLI_PROGRAM, program);
    int terminal = -1;
    int command = -1;
    ASSERT_EQ(::openpty(&terminal, &command, nullptr, nullptr, nullptr), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As a shell's `ulimit -c unlimited` leaves it.
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        ::setrlimit(RLIMIT_CORE, &core);
        ::dup2(command, 0);
        ::dup2(command, 1);
        ::dup2(command, 2);
        ::execl(program.c_str(), program.c_str(), "login", "--nickname", "demo", nullptr);
        ::_exit(127);
    }
    ASSERT_TRUE(AwaitOutput(terminal, "Password: "));
    const std::string core = Limits(pid, "Max core file size");
    // Not dumpable, its /proc entries belong to root rather than to the user who runs it.
    struct stat entry {};
    ASSERT_EQ(::stat(("/proc/" + std::to_string(pid) + "/status").c_str(), &entry), 0);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(command);
    ::close(terminal);
    EXPECT_EQ(core, "0 0");
    if (::getuid() != 0) {
        EXPECT_EQ(entry.st_uid, 0u);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// A site whose gift-income pages are 53 MiB each of made-up viewers, under a limit of the address
// space that one update keeping every gift row would pass within a few pages: the update stops at
// its budget and the program says so and exits 3, rather than ending on a failed allocation.
TEST_F(CliSessionTest, ARankingOfMadeUpViewersEndsAtItsBudgetUnderAMemoryLimit) {
    if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory does not fit the limit";
    constexpr std::size_t kLimit = std::size_t{1536} << 20;
    LogIn();
    // 630,000 rows of 88 bytes each: 53 MiB; 2,000,000 viewers pass on the fourth page.
    site_.AddFault({.pathPrefix = "/room/my/profit", .giftRows = 630000, .giftPages = 40});
    const pid_t ranking =
        Start({"rank", "week"}, {"prlimit", "--as=" + std::to_string(kLimit), "--"});
    EXPECT_EQ(Wait(ranking), 3);
    std::ifstream err(Folder() / "err.txt");
    const std::string said{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    EXPECT_NE(said.find("更新失败：排行数据超出上限（2000000名观众或256 MiB），已停止读取"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace roomdesk::cli::testing
