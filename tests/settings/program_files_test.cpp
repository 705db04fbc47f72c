// Where the program's files live, decided on real folders and files: whose they are, their mode
// bits, links and FIFOs in the settings file's place. Files of another user are made by root
// handing them to the unprivileged test user; run as anyone else, those cases are skipped.
#include "settings/program_files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "settings/users_own.h"

namespace roomdesk {
namespace {

namespace fs = std::filesystem;

// The user another user's files belong to; nothing when this process cannot give files away.
std::optional<uid_t> OtherUser() {
    // The name comes from the ROOMDESK_TEST_USER macro. A process that is not root cannot give
    // files away, and an empty name names nobody, so both give nothing and each case that needs
    // another user is skipped.
    const std::string name = ROOMDESK_TEST_USER;
    if (::geteuid() != 0 || name.empty()) return std::nullopt;
    // getpwnam returns null when no account has that name; this also gives nothing instead of
    // failing the test.
    const passwd* user = ::getpwnam(name.c_str());
    if (user == nullptr) return std::nullopt;
    return user->pw_uid;
}

// The stream is a temporary, so the file is written and closed before chmod runs. chmod then sets
// the exact mode whatever the umask allowed at creation. ASSERT_EQ here returns only from this
// helper, not from the calling test.
void PutFile(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// A missing or unreadable file leaves the stream failed, so the result is the empty string rather
// than an error.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class Owner { kMe, kOther };
// What stands at the settings file's place beside the program. kNone leaves the place empty, and
// kFolder puts a directory there.
enum class Settings {
    kNone,
    kRegular,           // a regular file
    kLinkToMine,        // my link to a regular file of mine elsewhere
    kLinkToOthers,      // my link to another user's file
    kOthersLinkToMine,  // another user's link to a file of mine
    kFifo,
    kFolder,
};

// Each test gets its own folder under the temporary directory, named by process id and test name,
// so runs and tests never share one.
class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("roomdesk-places-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that had the same process id and test name, so
        // each test starts empty.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Sets a fixed 0755 on the parent of every case's folders, whatever the umask made it.
        ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(ProgramFilesTest, TheFolderBesideTheProgramOnlyWhenItAndItsSettingsAreTheUsersOwn) {
    // fileOwner and fileMode describe the settings file, or the file a link leads to; fileMode is
    // 0 where no such file is made.
    struct Case {
        const char* what;
        Owner folderOwner;
        mode_t folderMode;
        Settings settings;
        Owner fileOwner;
        mode_t fileMode;
        bool beside;  // else the configuration folder
        bool copied;  // the settings file beside was carried over into the configuration folder
    };
    const Case cases[] = {
        {"mine, 0755, no settings", Owner::kMe, 0755, Settings::kNone, Owner::kMe, 0, true, false},
        {"mine, 0700, my settings", Owner::kMe, 0700, Settings::kRegular, Owner::kMe, 0600, true,
         false},
        {"mine, my settings readable by all", Owner::kMe, 0755, Settings::kRegular, Owner::kMe,
         0644, true, false},
        {"group may write the folder", Owner::kMe, 0775, Settings::kRegular, Owner::kMe, 0600,
         false, true},
        {"anyone may write the folder", Owner::kMe, 0777, Settings::kNone, Owner::kMe, 0, false,
         false},
        {"sticky shared folder, my settings", Owner::kMe, 01777, Settings::kRegular, Owner::kMe,
         0600, false, true},
        {"sticky shared folder, planted settings", Owner::kMe, 01777, Settings::kRegular,
         Owner::kOther, 0600, false, false},
        {"another user's folder", Owner::kOther, 0755, Settings::kNone, Owner::kMe, 0, false,
         false},
        {"my folder, another user's settings", Owner::kMe, 0755, Settings::kRegular, Owner::kOther,
         0600, false, false},
        {"my settings, group may write it", Owner::kMe, 0755, Settings::kRegular, Owner::kMe, 0660,
         false, false},
        {"my link to my settings", Owner::kMe, 0755, Settings::kLinkToMine, Owner::kMe, 0600, true,
         false},
        {"my link to another user's settings", Owner::kMe, 0755, Settings::kLinkToOthers,
         Owner::kMe, 0600, false, false},
        {"another user's link to my settings", Owner::kMe, 0755, Settings::kOthersLinkToMine,
         Owner::kMe, 0600, false, false},
        {"a FIFO for settings", Owner::kMe, 0755, Settings::kFifo, Owner::kMe, 0600, false, false},
        {"a folder for settings", Owner::kMe, 0755, Settings::kFolder, Owner::kMe, 0700, false,
         false},
        {"a shared folder's FIFO", Owner::kMe, 01777, Settings::kFifo, Owner::kMe, 0600, false,
         false},
    };
    // Looked up once; each case that needs another user reuses it.
    const std::optional<uid_t> other = OtherUser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two link cases need another user even though fileOwner is kMe, because one hands the
        // link's target away and the other hands the link itself away.
        const bool needsOther = c.folderOwner == Owner::kOther || c.fileOwner == Owner::kOther ||
                                c.settings == Settings::kLinkToOthers ||
                                c.settings == Settings::kOthersLinkToMine;
        // Skips with a printed line rather than GTEST_SKIP, which would end the whole test, so the
        // remaining cases still run.
        if (needsOther && !other) {
            std::cout << "skipped (needs root and the test user): " << c.what << std::endl;
            continue;
        }
        const fs::path bin = root_ / "bin";
        const fs::path config = root_ / "config";
        const fs::path elsewhere = root_ / "elsewhere";
        // Every case rebuilds the three folders from nothing. config is left uncreated, so any
        // settings file found in it afterwards came from ChooseProgramFiles.
        fs::remove_all(bin);
        fs::remove_all(config);
        fs::remove_all(elsewhere);
        fs::create_directories(bin);
        fs::create_directories(elsewhere);
        const fs::path settings = bin / Utf8Path(kSettingsFileName);
        const fs::path target = elsewhere / "target.ini";
        const std::string contents = "[x]\nplanted=1\n";
        // *other is dereferenced only when needsOther held, and cases without another user were
        // skipped above.
        const uid_t fileUid = c.fileOwner == Owner::kOther ? *other : ::geteuid();
        switch (c.settings) {
            case Settings::kNone:
                break;
            case Settings::kRegular:
                PutFile(settings, contents, c.fileMode);
                // For kMe this chown is to the effective user and changes nothing. The -1 keeps
                // the group.
                ASSERT_EQ(::chown(settings.c_str(), fileUid, -1), 0);
                break;
            case Settings::kLinkToMine:
            case Settings::kLinkToOthers:
            case Settings::kOthersLinkToMine:
                // The contents and mode go to the target in elsewhere, and the link takes the
                // settings file's place.
                PutFile(target, contents, c.fileMode);
                fs::create_symlink(target, settings);
                if (c.settings == Settings::kLinkToOthers) {
                    // The link stays mine, but the file it leads to becomes the other user's.
                    ASSERT_EQ(::chown(target.c_str(), *other, -1), 0);
                }
                if (c.settings == Settings::kOthersLinkToMine) {
                    // lchown changes the owner of the link itself; chown would follow the link and
                    // change the target instead.
                    ASSERT_EQ(::lchown(settings.c_str(), *other, -1), 0);
                }
                break;
            case Settings::kFifo:
                ASSERT_EQ(::mkfifo(settings.c_str(), c.fileMode), 0);
                break;
            case Settings::kFolder:
                fs::create_directory(settings);
                break;
        }
        // The folder's mode and owner are set only after its contents are in place, so each case's
        // folder ends with exactly the mode and owner the case names.
        ASSERT_EQ(::chmod(bin.c_str(), c.folderMode), 0);
        if (c.folderOwner == Owner::kOther) {
            ASSERT_EQ(::chown(bin.c_str(), *other, -1), 0);
        }

        // The five-second bound catches a choice that blocks. For example, opening the FIFO case
        // for reading would wait for a writer that never comes.
        const auto start = std::chrono::steady_clock::now();
        const ProgramFiles files = ChooseProgramFiles({bin, config});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // Every path is compared, not only settings, so all the program's files must follow the
        // settings into the same folder.
        const ProgramFiles expected = ProgramFilesIn(c.beside ? bin : config);
        EXPECT_EQ(files.settings, expected.settings);
        EXPECT_EQ(files.cookieJar, expected.cookieJar);
        EXPECT_EQ(files.cookieJarLock, expected.cookieJarLock);
        EXPECT_EQ(files.audit, expected.audit);
        EXPECT_EQ(files.captcha, expected.captcha);
        EXPECT_EQ(files.history, expected.history);
        // Checked in every case: config holds a settings file only when the case expects a copy.
        const fs::path carried = config / Utf8Path(kSettingsFileName);
        EXPECT_EQ(fs::exists(carried), c.copied);
        if (c.copied) {
            EXPECT_EQ(FileText(carried), contents);
            struct stat status {};
            ASSERT_EQ(::stat(carried.c_str(), &status), 0);
            // The copy must be 0600 and belong to the running user, whatever mode the file beside
            // the program had.
            EXPECT_EQ(status.st_mode & 0777, 0600u);
            EXPECT_EQ(status.st_uid, ::geteuid());
        }
        // Whatever was beside the program is left as it was.
        if (c.settings == Settings::kRegular) {
            EXPECT_EQ(FileText(settings), contents);
        }
    }
}

// The folder beside the program is shared (0777), so the configuration folder is the choice: it
// is used only when it is the user's own; else no place is, and nothing is read or carried over.
TEST_F(ProgramFilesTest, TheConfigurationFolderOnlyWhenItIsTheUsersOwn) {
    // kMissing leaves config absent, and kLinkToFolder makes config a link to elsewhere, which
    // holds the real folder.
    enum class Config { kMissing, kFolder, kLinkToFolder };
    struct Case {
        const char* what;
        Config config;
        Owner owner;  // of the folder, or of the folder the link leads to
        mode_t mode;
        const char* fault;  // what the reason names; nullptr when the folder is used
    };
    const Case cases[] = {
        {"not made yet", Config::kMissing, Owner::kMe, 0, nullptr},
        {"mine, 0700", Config::kFolder, Owner::kMe, 0700, nullptr},
        {"mine, 0755, left as it is", Config::kFolder, Owner::kMe, 0755, nullptr},
        {"mine, 0777", Config::kFolder, Owner::kMe, 0777, "mode 0777"},
        {"another user's, 0700", Config::kFolder, Owner::kOther, 0700, "owned by user "},
        {"my link to another user's folder", Config::kLinkToFolder, Owner::kOther, 0755,
         "a link of user "},
        {"my link to a shared folder", Config::kLinkToFolder, Owner::kMe, 0777, "mode 0777"},
    };
    const std::optional<uid_t> other = OtherUser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner == Owner::kOther && !other) {
            std::cout << "skipped (needs root and the test user): " << c.what << std::endl;
            continue;
        }
        const fs::path bin = root_ / "bin";
        const fs::path config = root_ / "config";
        const fs::path elsewhere = root_ / "elsewhere";
        for (const fs::path& folder : {bin, config, elsewhere}) fs::remove_all(folder);
        fs::create_directories(bin);
        // A settings file of mine beside a 0777 folder: that folder is never chosen. The final
        // check shows this file was not carried into a refused configuration folder.
        PutFile(bin / Utf8Path(kSettingsFileName), "[x]\nmine=1\n", 0600);
        ASSERT_EQ(::chmod(bin.c_str(), 0777), 0);
        // The real folder whose owner and mode the case sets; in the link case it is elsewhere,
        // and config only leads to it.
        const fs::path folder = c.config == Config::kLinkToFolder ? elsewhere : config;
        const std::string planted = "[x]\nplanted=1\n";
        if (c.config != Config::kMissing) {
            fs::create_directories(folder);
            // A planted file already in the configuration folder. Its mode is set before the
            // folder's own mode, which may be 0700.
            PutFile(folder / Utf8Path(kSettingsFileName), planted, 0644);
            ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
            if (c.owner == Owner::kOther) {
                ASSERT_EQ(::chown(folder.c_str(), *other, -1), 0);
            }
        }
        // The link is made after its target folder exists, so it never dangles.
        if (c.config == Config::kLinkToFolder) fs::create_symlink(elsewhere, config);

        const ProgramFiles files = ChooseProgramFiles({bin, config});
        const fs::path inConfig = config / Utf8Path(kSettingsFileName);
        if (c.fault == nullptr) {
            EXPECT_EQ(files.unusable, "");
            // The settings path is expected under config as given, not under the folder the link
            // resolves to.
            EXPECT_EQ(files.settings, inConfig);
            EXPECT_EQ(files.audit, ProgramFilesIn(config).audit);
            if (c.config != Config::kMissing) {
                // fs::status follows the link, so this is the mode of the folder itself. The
                // choice must leave an existing folder's mode as it is: for example, 0755 stays
                // 0755 rather than being narrowed to 0700.
                EXPECT_EQ(fs::status(config).permissions() & fs::perms::mask, fs::perms(c.mode))
                    << "an existing folder is left as it is";
            }
            continue;
        }
        // The reason starts with config's path text and carries the case's fault inside the
        // parentheses, for example "mode 0777" or "owned by user ". It ends with the advice
        // checked next.
        EXPECT_NE(files.unusable.find(PathText(config) + " is not this user's own folder ("),
                  std::string::npos)
            << files.unusable;
        EXPECT_NE(files.unusable.find(c.fault), std::string::npos) << files.unusable;
        EXPECT_TRUE(files.unusable.ends_with("; fix it or remove it")) << files.unusable;
        // Every path is empty, so a caller has nowhere to read or write.
        for (const fs::path& path : {files.settings, files.cookieJar, files.cookieJarLock,
                                     files.audit, files.captcha, files.history}) {
            EXPECT_TRUE(path.empty()) << path;
        }
        // The planted contents are unchanged, so nothing from beside the program was copied in.
        EXPECT_EQ(FileText(folder / Utf8Path(kSettingsFileName)), planted)
            << "my settings beside the program were carried over into it";
    }
}

TEST_F(ProgramFilesTest, OwnershipIsJudgedOnTheLinkAndOnWhereItLeads) {
    const fs::path mine = root_ / "mine";
    PutFile(mine, "x", 0600);
    fs::create_symlink(mine, root_ / "link");
    // A link whose target is never created.
    fs::create_symlink(root_ / "missing", root_ / "dangling");
    EXPECT_TRUE(IsUsersOwn(mine));
    EXPECT_TRUE(IsUsersOwn(root_ / "link"));
    // The dangling link is mine, yet it is not the user's own because nothing it leads to can be
    // judged.
    EXPECT_FALSE(IsUsersOwn(root_ / "dangling"));
    EXPECT_FALSE(IsUsersOwn(root_ / "missing"));
    // The temporary folder is everyone's to write, whoever owns it.
    EXPECT_FALSE(IsUsersOwn("/tmp"));
}

}  // namespace
}  // namespace roomdesk
