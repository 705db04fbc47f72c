// The command line's files where another user could plant them, and files that are no regular
// files: nothing planted is obeyed, nothing is written or changed through a link, and a jar that
// is a FIFO or a device is refused at once.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "cli_test_support.h"
#include "settings/program_files.h"
#include "text/encoding.h"

namespace roomdesk::cli::testing {
namespace {

namespace fs = std::filesystem;

site::SiteData Room() {
    site::SiteData data = site::SiteData::TwelveViewers(site::LocalDate());
    data.gifts.push_back({"小明", site::LocalDate()});
    return data;
}

// The bytes and the mode of a file, to see it untouched.
struct Snapshot {
    std::string bytes;
    unsigned mode = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::string(std::istreambuf_iterator<char>(in), {}), ModeOf(path)};
}

class CliPlacesTest : public CliSiteTest {
protected:
    CliPlacesTest() : CliSiteTest(Room()) {}

    void SetUp() override {
        CliSiteTest::SetUp();
        victim_ = Folder() / "victim";
        std::ofstream(victim_) << "the victim's own bytes\n";
        fs::permissions(victim_, fs::perms(0644));
        before_ = SnapshotOf(victim_);
    }

    // Puts links to the victim where the jar, its lock, the audit trail and the captcha go.
    void LinkToVictim(const ProgramFiles& files) {
        for (const fs::path& place :
             {files.cookieJar, files.cookieJarLock, files.audit, files.captcha}) {
            fs::create_symlink(victim_, place);
        }
    }

    fs::path victim_;
    Snapshot before_;
};

// A shared tools folder (mode 1777) beside the program, in which another user planted a settings
// file whose proxy would see the password, and links to a file of the victim's.
TEST_F(CliPlacesTest, AFolderOthersCanWriteBesideTheProgramIsNotUsed) {
    const passwd* other = ::getpwnam(ROOMDESK_TEST_USER);
    if (::geteuid() != 0 || other == nullptr) {
        GTEST_SKIP() << "making another user's files needs root and the test user";
    }
    const fs::path shared = Folder() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const ProgramFiles planted = ProgramFilesIn(shared);
    // A closed port: a request through that proxy could not reach the site.
    std::ofstream(planted.settings) << Utf8ToAnsi("[设置]\n代理=http://127.0.0.1:1\n");
    LinkToVictim(planted);
    for (const fs::path& place : {planted.settings, planted.cookieJar, planted.cookieJarLock,
                                  planted.audit, planted.captcha}) {
        ASSERT_EQ(::lchown(place.c_str(), other->pw_uid, other->pw_gid), 0) << place;
    }

    const fs::path config = Folder() / "config";
    const ProgramFiles files = ChooseProgramFiles({shared, config});
    ASSERT_EQ(files.settings, ProgramFilesIn(config).settings);
    EXPECT_FALSE(fs::exists(files.settings)) << "the planted settings were carried over";
    UseFiles(files);

    LogIn();
    const CliRun rank = Run({"rank", "day"});
    EXPECT_EQ(rank.code, 0) << rank.err;
    const CliRun grant = Run({"grant", "小明", "--yes"});
    EXPECT_EQ(grant.code, 0) << grant.err;

    EXPECT_EQ(SnapshotOf(victim_), before_);
    for (const fs::path& place :
         {planted.cookieJar, planted.cookieJarLock, planted.audit, planted.captcha}) {
        EXPECT_TRUE(fs::is_symlink(place)) << place;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files.cookieJar)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files.audit)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files.captcha)));
}

// A configuration folder anyone may write (as another user leaves one in a shared
// $XDG_CONFIG_HOME), with settings planted in it that name a site: no command reads them, every
// one stops with a message before any request, and nothing is written there.
TEST_F(CliPlacesTest, AConfigurationFolderOthersCanWriteStopsEveryCommand) {
    const fs::path planted = Folder() / "xdg" / "roomdesk";
    fs::create_directories(planted);
    const fs::path settings = planted / Utf8Path(kSettingsFileName);
    std::ofstream(settings) << Utf8ToAnsi("[设置]\n站点=" + site_.BaseUrl() + "\n");
    fs::permissions(planted, fs::perms(0777));
    const Snapshot plantedBefore = SnapshotOf(settings);
    site_.ClearRequests();

    UseFiles(ChooseProgramFiles({"/usr/bin", planted}));
    const std::string uid = std::to_string(::geteuid());
    const std::string message = "roomdesk-cli: the configuration folder " + PathText(planted) +
                                " is not this user's own folder (owned by user " + uid +
                                ", mode 0777; this is user " + uid + "); fix it or remove it\n";
    ScriptedConsole console;
    console.Type("1234");
    const CliRun runs[] = {
        Run({"rank", "day"}),
        Run({"login", "--nickname", "demo", "--password", "demo123"}, console),
        Run({"grant", "小明", "--yes"}),
    };
    for (const CliRun& run : runs) {
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, message);
    }
    EXPECT_TRUE(site_.Requests().empty());
    EXPECT_EQ(SnapshotOf(settings), plantedBefore);
    EXPECT_EQ(std::distance(fs::directory_iterator(planted), fs::directory_iterator()), 1);
    EXPECT_EQ(ModeOf(planted), 0777u);
}

// Links in the user's own folder are not followed either: what writes the file replaces the
// link, what appends to it or reads it refuses.
TEST_F(CliPlacesTest, LinksInPlaceOfTheFilesAreNeverWrittenThrough) {
    LinkToVictim(Files());

    const CliRun rank = Run({"rank", "day"});
    EXPECT_EQ(rank.code, 3);
    EXPECT_NE(rank.err.find("is not a regular file"), std::string::npos) << rank.err;

    // The login replaces the links of the captcha and the jar by files, but takes no lock
    // through a link: the jar is not written.
    ScriptedConsole console;
    console.Type([this] { return site_.CaptchaDigits(); });
    const CliRun login = Run({"login", "--nickname", "demo", "--password", "demo123"}, console);
    EXPECT_EQ(login.code, 3) << login.err;
    EXPECT_NE(login.err.find("cannot save the session"), std::string::npos) << login.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Files().captcha)));
    EXPECT_EQ(SnapshotOf(victim_), before_);

    fs::remove(Files().cookieJarLock);
    LogIn();
    const CliRun grant = Run({"grant", "小明", "--yes"});
    EXPECT_EQ(grant.code, 0) << grant.err;
    EXPECT_NE(grant.err.find("cannot write the audit trail"), std::string::npos) << grant.err;
    const CliRun audit = Run({"audit"});
    EXPECT_EQ(audit.code, 3);
    EXPECT_NE(audit.err.find("not a regular file"), std::string::npos) << audit.err;
    EXPECT_TRUE(fs::is_symlink(Files().audit));
    EXPECT_EQ(SnapshotOf(victim_), before_);
}

// A jar that is a FIFO would hold the command until someone wrote to it; one that leads to
// /dev/zero would never end. Both are refused at once with exit 3 and a message.
TEST_F(CliPlacesTest, AJarThatIsNoRegularFileIsRefusedAtOnce) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& jar) { ASSERT_EQ(::mkfifo(jar.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& jar) { fs::create_symlink("/dev/zero", jar); }},
        {"larger than any jar",
         [](const fs::path& jar) {
             std::ofstream(jar) << "# Netscape HTTP Cookie File\n";
             fs::resize_file(jar, 2 << 20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Files().cookieJar);
        c.make(Files().cookieJar);
        const auto start = std::chrono::steady_clock::now();
        const CliRun rank = Run({"rank", "day"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(rank.code, 3);
        EXPECT_EQ(rank.out, "");
        EXPECT_EQ(rank.err, "roomdesk-cli: the session file " + PathText(Files().cookieJar) +
                                " is not a regular file of at most 1 MiB (a link, a FIFO or a "
                                "device?); delete it and log in again\n");
    }
}

// The settings file read by every command: one that is no regular file is refused the same way.
TEST_F(CliPlacesTest, ASettingsFileThatIsNoRegularFileIsRefusedAtOnce) {
    fs::remove(Files().settings);
    ASSERT_EQ(::mkfifo(Files().settings.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const CliRun rank = Run({"rank", "day"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(rank.code, 3);
    EXPECT_EQ(rank.err, "roomdesk-cli: cannot read the settings file " +
                            PathText(Files().settings) +
                            ": not a regular file of at most 1 MiB that this user may read\n");
}

}  // namespace
}  // namespace roomdesk::cli::testing
