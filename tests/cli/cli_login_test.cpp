// roomdesk-cli login, the session kept between runs, logout, and a site that cannot be reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "settings/atomic_file.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "text/encoding.h"

namespace roomdesk::cli::testing {
namespace {

namespace fs = std::filesystem;

class CliLoginTest : public CliSiteTest {
protected:
    CliLoginTest() : CliSiteTest(site::SiteData::TwelveViewers(site::LocalDate())) {}

    fs::path Jar() const { return Folder() / kCookieJarName; }
    // The nicknames of `rank day --format csv`, one line each, header first.
    std::string DayRanking() { return Run({"rank", "day", "--format", "csv", "--top", "2"}).out; }
};

TEST_F(CliLoginTest, TheCaptchaDigitsLogInAndTheSessionServesTheNextRunsUntilLogout) {
    ScriptedConsole console;
    console.Type([this] { return site_.CaptchaDigits(); });
    const CliRun login = Run({"login", "--nickname", "demo", "--password", "demo123"}, console);
    ASSERT_EQ(login.code, 0) << login.err;
    EXPECT_EQ(login.err, "登录成功\n");
    // The picture's path on standard output, the picture the site drew in that file.
    const fs::path captcha = Folder() / kCaptchaName;
    EXPECT_EQ(login.out, captcha.string() + "\n");
    Bytes png;
    ASSERT_EQ(ReadWholeFile(captcha, png), FileReadResult::kRead);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(console.Prompts(), std::vector<std::string>{"Captcha: "});
    EXPECT_EQ(ModeOf(Jar()), 0600u);

    // A later run, a process of its own in real use, starts from the jar alone.
    const std::string ranked =
        "rank,label,nickname,total\r\n1,第一名,观众1,1200\r\n"
        "2,第二名,观众2,1100\r\n";
    EXPECT_EQ(DayRanking(), ranked);
    EXPECT_EQ(DayRanking(), ranked);

    const CliRun logout = Run({"logout"});
    EXPECT_EQ(logout.code, 0);
    EXPECT_EQ(logout.err, "Logged out.\n");
    EXPECT_FALSE(fs::exists(Jar()));
    const CliRun after = Run({"rank", "day", "--format", "csv"});
    EXPECT_EQ(after.code, 4);
    EXPECT_EQ(after.out, "");
    EXPECT_FALSE(fs::exists(Jar()));
    EXPECT_EQ(Run({"logout"}).err, "No session was kept.\n");
}

TEST_F(CliLoginTest, TheSiteVerdictDecidesTheExitCode) {
    struct Case {
        const char* what;
        std::string password;
        bool rightDigits;
        int code;
        std::string message;
    } cases[] = {
        {"logged in", "demo123", true, 0, "登录成功\n"},
        {"wrong captcha", "demo123", false, 1, "验证码错误\n"},
        {"wrong password", "nope", true, 1, "帐号密码错误\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConsole console;
        console.Type([&] { return c.rightDigits ? site_.CaptchaDigits() : "x"; });
        const CliRun run = Run({"login", "--nickname", "demo", "--password", c.password}, console);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.message);
    }
}

TEST_F(CliLoginTest, NicknameAndPasswordComeFromTheSettingsElseTheyAreAsked) {
    // Typed: the password without echo, then the captcha.
    ScriptedConsole typed;
    typed.Type("demo");
    typed.Type("demo123");
    typed.Type([this] { return site_.CaptchaDigits(); });
    EXPECT_EQ(Run({"login"}, typed).code, 0) << typed.ErrText();
    EXPECT_EQ(typed.Prompts(),
              (std::vector<std::string>{"Nickname: ", "Password: (secret)", "Captcha: "}));

    // From the settings file, in the system code page, as the window keeps them.
    site_.SetData([] {
        site::SiteData data = site::SiteData::TwelveViewers(site::LocalDate());
        data.accounts = {{"房主", "p&ss=1%"}};
        return data;
    }());
    ASSERT_TRUE(WriteSetting(SettingsFile(), kSettingsSection, kAccountKey, Utf8ToAnsi("房主")));
    ASSERT_TRUE(WriteSetting(SettingsFile(), kSettingsSection, kPasswordKey, "p&ss=1%"));
    ScriptedConsole saved;
    saved.Type([this] { return site_.CaptchaDigits(); });
    EXPECT_EQ(Run({"login"}, saved).code, 0) << saved.ErrText();
    EXPECT_EQ(saved.Prompts(), std::vector<std::string>{"Captcha: "});

    // Input that ends before a value is a usage error, and nothing is sent.
    ASSERT_TRUE(WriteSetting(SettingsFile(), kSettingsSection, kAccountKey, ""));
    site_.ClearRequests();
    const CliRun none = Run({"login", "--password", "x"});
    EXPECT_EQ(none.code, 2);
    EXPECT_EQ(none.err, "roomdesk-cli: no nickname or password given\n");
    EXPECT_TRUE(site_.Requests().empty());
}

TEST_F(CliLoginTest, ASiteThatCannotBeReachedEndsEveryCommandWithThree) {
    LogIn();  // a session is kept: the commands ask the site
    const std::string closed = site::ClosedSiteAddress();
    const std::initializer_list<std::string> commands[] = {
        {"--site", closed, "login", "--nickname", "demo", "--password", "demo123"},
        {"--site", closed, "rank", "week"},
        {"--site", closed, "admins"},
        {"--site", closed, "grant", "观众1", "--yes"},
        {"--site", closed, "remove", "7", "--yes"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(*(command.begin() + 2));
        const CliRun run = Run(command);
        EXPECT_EQ(run.code, 3);
        EXPECT_NE(run.err.find("无法连接网站"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The site's address may carry a user and a password: they reach neither a header the program
// writes nor anything it prints, whether the site answers or cannot be reached.
TEST_F(CliLoginTest, TheUserAndPasswordOfTheSiteAddressAreNeitherSentOnNorShown) {
    const std::string secret = "PassW0rd";
    const std::string withCredentials = "http://alice:" + secret + "@" + site_.BaseUrl().substr(7);
    const std::string closed = "http://alice:" + secret + "@" + site::ClosedSiteAddress().substr(7);
    ScriptedConsole console;
    console.Type([this] { return site_.CaptchaDigits(); });
    const CliRun login =
        Run({"--site", withCredentials, "login", "--nickname", "demo", "--password", "demo123"},
            console);
    EXPECT_EQ(login.code, 0) << login.err;
    std::vector<CliRun> runs = {login};
    for (const std::string& address : {withCredentials, closed}) {
        runs.push_back(Run({"--site", address, "rank", "week"}));
        runs.push_back(Run({"--site", address, "grant", "观众1", "--yes"}));
    }
    EXPECT_EQ(runs[1].code, 0) << runs[1].err;
    EXPECT_EQ(runs[3].code, 3) << runs[3].err;
    for (const CliRun& run : runs) {
        EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
    }
    const auto requests = site_.Requests();
    ASSERT_GE(requests.size(), 4u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.rawHead.find(secret), std::string::npos) << request.rawHead;
        EXPECT_EQ(request.Header("Referer").find("alice"), std::string::npos) << request.rawHead;
    }
}

TEST_F(CliLoginTest, ACaptchaOfGigabytesOfPixelsIsRefusedAtOnceUndecoded) {
    site_.SetCaptchaSize(36000, 36000);
    ScriptedConsole console;
    const CliRun run = Run({"login", "--nickname", "demo", "--password", "demo123"}, console);
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, "验证码图片过大（36000 × 36000 像素）\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(console.Prompts().empty());  // no captcha asked for
    EXPECT_FALSE(fs::exists(Folder() / kCaptchaName));
    EXPECT_FALSE(fs::exists(Jar()));
}

}  // namespace
}  // namespace roomdesk::cli::testing
