// The command line itself: help, version, and what a wrong command line gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli_test_support.h"

namespace roomdesk::cli::testing {
namespace {

// The files point into a folder that does not exist, and no site or date is given, so any command
// that reached the network or wrote a file would fail.
CliRun RunOffline(const std::vector<std::string>& args) {
    ScriptedConsole console;
    // No site is needed: every one of these ends before a request.
    const int code = RunCli(args, console, ProgramFilesIn("/nonexistent/roomdesk"));
    return {code, console.OutText(), console.ErrText()};
}

TEST(CliUsageTest, HelpForTheProgramAndEveryCommand) {
    const CliRun help = RunOffline({"--help"});
    EXPECT_EQ(help.code, 0);
    // The program's own help has to name every command, the --site option and the exit-code
    // section.
    for (const char* command : {"login", "rank", "admins", "grant", "remove", "audit", "logout",
                                "--site", "Exit codes"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
    // Each command's help is identified by one word that only that command uses.
    const struct {
        const char* command;
        const char* mentions;
    } commands[] = {
        {"login", "--password"}, {"rank", "--all"}, {"admins", "--format"}, {"grant", "--yes"},
        {"remove", "uid"},       {"audit", "json"}, {"logout", "session"},
    };
    for (const auto& c : commands) {
        const CliRun run = RunOffline({c.command, "--help"});
        EXPECT_EQ(run.code, 0) << c.command;
        EXPECT_NE(run.out.find(c.mentions), std::string::npos) << c.command << run.out;
    }
    // Only the exit code of --version is checked, not its text.
    EXPECT_EQ(RunOffline({"--version"}).code, 0);
}

TEST(CliUsageTest, AWrongCommandLineIsAUsageErrorAndSendsNothing) {
    // Covers an empty line, an unknown command, a missing or unknown period, --top 0, --top
    // together with --all, an unknown format, --site placed after the command, and missing
    // arguments.
    const std::vector<std::string> wrong[] = {
        {},
        {"dance"},
        {"rank"},
        {"rank", "year"},
        {"rank", "day", "--top", "0"},
        {"rank", "day", "--top", "3", "--all"},
        {"rank", "day", "--format", "xml"},
        {"rank", "day", "--site", "http://127.0.0.1:1"},
        {"grant"},
        {"remove", ""},
        {"login", "--nickname"},
    };
    for (const auto& args : wrong) {
        std::string line;
        // The joined line only labels failure messages.
        for (const std::string& arg : args) line += arg + " ";
        const CliRun run = RunOffline(args);
        // Code 2 is what every usage error must give, with something on stderr and nothing on
        // stdout.
        EXPECT_EQ(run.code, 2) << line;
        EXPECT_FALSE(run.err.empty()) << line;
        EXPECT_EQ(run.out, "") << line;
    }
}

TEST(CliUsageTest, TopTakesAWholeNumberFromOneUp) {
    // Zero, negative, trailing letters, a fraction, empty, and a value beyond what a 32-bit int
    // holds all have to be refused with the same message.
    for (const char* top : {"0", "-1", "5abc", "1.5", "", "99999999999"}) {
        SCOPED_TRACE(top);
        const CliRun run = RunOffline({"rank", "day", "--top", top});
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("--top takes a whole number from 1 up"), std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace roomdesk::cli::testing
