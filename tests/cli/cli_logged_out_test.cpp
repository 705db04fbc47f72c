// Every command that needs a session, when there is none: the site has ended it (each form of
// its logged-out answer), or no cookie jar is kept. Exit code 4, nothing on standard output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace roomdesk::cli::testing {
namespace {

constexpr char kSayLogIn[] =
    "roomdesk-cli: the login has expired or is missing; log in again (roomdesk-cli login)\n";

const std::vector<std::vector<std::string>>& SessionCommands() {
    static const std::vector<std::vector<std::string>> commands = {
        {"rank", "day"},
        {"rank", "week", "--format", "json"},
        {"rank", "month"},
        {"rank", "quarter", "--all"},
        {"admins"},
        {"grant", "小明", "--yes"},
        {"remove", "20001", "--yes"},
    };
    return commands;
}

std::string Words(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += " " + word;
    return joined;
}

class CliLoggedOutTest : public CliSiteTest {
protected:
    CliLoggedOutTest() : CliSiteTest(site::SiteData::Demo(site::LocalDate())) {}
    // Run takes a braced list; the commands here have one to four words.
    CliRun RunCommand(std::vector<std::string> args) {
        const std::size_t words = args.size();
        args.resize(4);
        if (words == 1) return Run({args[0]});
        if (words == 2) return Run({args[0], args[1]});
        if (words == 3) return Run({args[0], args[1], args[2]});
        return Run({args[0], args[1], args[2], args[3]});
    }
    // The targets the site received, the redirect's login page left out.
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : site_.Requests()) {
            if (request.target != "/member/login") targets.push_back(request.target);
        }
        return targets;
    }
};

TEST_F(CliLoggedOutTest, AnEndedSessionExitsFourWithNothingOnStandardOutput) {
    const struct {
        const char* name;
        site::LoggedOutForm form;
    } forms[] = {
        {"login page", site::LoggedOutForm::kLoginPage},
        {"redirect", site::LoggedOutForm::kRedirect},
        {"401", site::LoggedOutForm::kUnauthorized},
        {"403", site::LoggedOutForm::kForbidden},
    };
    LogIn();
    for (const auto& form : forms) {
        site_.SetLoggedOutForm(form.form);
        site_.EndAllSessions();
        for (const std::vector<std::string>& command : SessionCommands()) {
            SCOPED_TRACE(form.name + Words(command));
            site_.ClearRequests();
            const CliRun run = RunCommand(command);
            EXPECT_EQ(run.code, 4);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(run.err.ends_with(kSayLogIn)) << run.err;
            // The first answer ended the command: one request, none after it.
            EXPECT_EQ(Targets().size(), 1u);
        }
    }
    // Each grant and removal is in the audit trail with what the owner was told.
    const nlohmann::json audit = nlohmann::json::parse(Run({"audit", "--format", "json"}).out);
    ASSERT_EQ(audit.size(), 8u);
    for (const nlohmann::json& entry : audit) {
        EXPECT_EQ(entry["failed"], true);
        EXPECT_EQ(entry["message"], "登录已失效，请重新登录");
    }
    EXPECT_EQ(site_.Data().administrators.size(),
              site::SiteData::Demo(site::LocalDate()).administrators.size());
}

TEST_F(CliLoggedOutTest, WithoutACookieJarNothingIsAskedOfTheSite) {
    for (const std::vector<std::string>& command : SessionCommands()) {
        SCOPED_TRACE(Words(command));
        site_.ClearRequests();
        const CliRun run = RunCommand(command);
        EXPECT_EQ(run.code, 4);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, kSayLogIn);
        EXPECT_TRUE(site_.Requests().empty());
    }
    // The commands that need no session still work.
    EXPECT_EQ(Run({"audit"}).code, 0);
    EXPECT_EQ(Run({"logout"}).code, 0);
}

TEST_F(CliLoggedOutTest, HelpNamesExitCodeFour) {
    const CliRun help = Run({"--help"});
    EXPECT_NE(help.out.find("4 log in first"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace roomdesk::cli::testing
