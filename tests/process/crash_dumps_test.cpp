// A process that has disabled crash dumps writes no core file when it crashes.
#include "process/crash_dumps.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace roomdesk {
namespace {

// Runs `body` in a child process and gives its wait status.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
}

TEST(CrashDumpsTest, TheProcessIsNotDumpableAndItsCoreLimitIsZero) {
    const int status = InChild([] {
        // A limit that would allow a core file, as a shell's `ulimit -c unlimited` leaves it.
        rlimit some{};
        ::getrlimit(RLIMIT_CORE, &some);
        some.rlim_cur = some.rlim_max;
        ::setrlimit(RLIMIT_CORE, &some);
        if (::prctl(PR_GET_DUMPABLE) != 1) return 10;
        DisableCrashDumps();
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        if (core.rlim_cur != 0 || core.rlim_max != 0) return 11;
        return ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 12;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrashDumpsTest, ACrashAfterwardsDumpsNoCore) {
    // The crash happens in a folder of its own, where a core file would land.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("crash_dumps_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const int status = InChild([&folder] {
        if (::chdir(folder.c_str()) != 0) return 10;
        rlimit some{};
        ::getrlimit(RLIMIT_CORE, &some);
        some.rlim_cur = some.rlim_max;
        ::setrlimit(RLIMIT_CORE, &some);
        DisableCrashDumps();
        ::raise(SIGABRT);
        return 0;
    });
    const bool leftNothing = std::filesystem::is_empty(folder);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_TRUE(leftNothing);
}

}  // namespace
}  // namespace roomdesk
