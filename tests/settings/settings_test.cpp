/*
 * Tests the settings file's reading, writing and placement, and the file helpers beneath it, each
 * test in a fresh folder from mkdtemp that the fixture removes with everything in it. Reading
 * follows profile rules: names ignore ASCII case, only the first section of a name counts,
 * matching quotes are stripped, a default fills gaps and long values are cut on a character
 * boundary. Writing changes only the key's line, puts a new 0600 file in the old one's place and
 * leaves the old file on any failure. Further tests cover links, FIFOs, devices and oversized
 * files, the choice between the executable's folder and the configuration folder, and the site
 * address fallback.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "settings/atomic_file.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "text/encoding.h"

namespace roomdesk {
namespace {

namespace fs = std::filesystem;

// Copies of the key constants as std::string, so they can be joined with + when sample lines are
// built.
const std::string kSection(kSettingsSection);
const std::string kAccount(kAccountKey);
const std::string kPassword(kPasswordKey);
const std::string kInterval(kIntervalKey);
const std::string kPeriod(kPeriodKey);
const std::string kSite(kSiteKey);

// GB18030 characters whose trail byte is an ASCII letter or a bracket.
const std::string kTrailUpperA = "\x81\x41";   // 丄
// Differs from kTrailUpperA only in the letter case of its trail byte. A lookup by it must miss
// the other's line, so ASCII folding must not touch trail bytes.
const std::string kTrailLowerA = "\x81\x61";   // 乤
// Used in a section name, where its trail byte must not be taken for the closing bracket.
const std::string kTrailBracket = "\x81\x5D";  // 乚

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unlike the settings writes under test, this leaves the mode to the umask.
void PutFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// Masking with 07777 keeps the setuid, setgid and sticky bits and drops the file type. A failed
// stat is reported, and the zeroed struct then yields 0.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// Directory order is unspecified; the tests compare this only with one-name lists or test it for
// emptiness.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    return names;
}

// A fresh folder for one test, removed with everything in it afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "roomdesk-settings-XXXXXX").native();
        // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700;
        // pattern.data() gives writable storage.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Only a name; no test finds the file already there.
        file_ = folder_ / kSettingsFileName;
    }
    void TearDown() override {
        std::error_code error;
        // Restores owner rights on every folder first, because tests make folders 0500 or 0555 and
        // remove_all could not delete their entries otherwise. Error codes keep the teardown from
        // throwing.
        for (const auto& entry : fs::recursive_directory_iterator(folder_, error)) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, error);
        }
        fs::permissions(folder_, fs::perms::owner_all, error);
        fs::remove_all(folder_, error);
    }

    fs::path folder_;
    fs::path file_;
};

// ---- Reading ---------------------------------------------------------------

// Two sections of the same name (only the first counts), blanks, comments,
// quotes, a line without "=" and names with trail bytes.
const std::string kSample =
    "; roomdesk\r\n"
    "[Other]\r\n" +
    kAccount + "=other-account\r\n" +
    "\r\n"
    "  [ " +
    kSection + " ]  ; trailing text\r\n" + kAccount + " = owner \r\n" + kPassword + "=\r\n" +
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"x\r\n"
    "ABC=upper\r\n" +
    kTrailUpperA + "=trail-upper\r\n" +
    " multi = a=b;c#d\r\n"
    "junk line without equals\r\n"
    "[" +
    kSection + "]\r\n" + "late=ignored\r\n";

TEST_F(SettingsTest, ReadSettingFollowsTheProfileRules) {
    // kBlankPrefixed puts " \t" before the full file path; kBlankOnly is a path of three blanks.
    enum class PathForm { kFile, kBlankPrefixed, kBlankOnly };
    struct Case {
        const char* what;
        bool fileExists;
        PathForm path;
        std::string section, key, defaultText, expected;
    };
    // For example, " multi = a=b;c#d" reads as "a=b;c#d": the first '=' splits name from value,
    // both are trimmed, and ';' and '#' after the '=' stay in the value. " = owner " reads as
    // "owner", while quotes keep "  padded  " with its blanks.
    const Case cases[] = {
        {"no file, empty default", false, PathForm::kFile, kSection, kAccount, "", ""},
        {"no file gives the default", false, PathForm::kFile, kSection, kAccount, "typed", "typed"},
        {"blank section ignores the default", false, PathForm::kFile, " \t", kAccount, "typed", ""},
        {"empty key ignores the default", true, PathForm::kFile, kSection, "", "typed", ""},
        {"blank path ignores the default", true, PathForm::kBlankOnly, kSection, kAccount, "d", ""},
        {"value without blanks, from its own section", true, PathForm::kFile, kSection, kAccount,
         "d", "owner"},
        {"present but empty", true, PathForm::kFile, kSection, kPassword, "d", ""},
        {"missing key", true, PathForm::kFile, kSection, "missing", "d", "d"},
        {"missing section", true, PathForm::kFile, "Nope", kAccount, "d", "d"},
        {"leading blanks of path, section and key", true, PathForm::kBlankPrefixed, "  " + kSection,
         "\t" + kAccount, "d", "owner"},
        {"trailing blanks of the key", true, PathForm::kFile, kSection, kAccount + " ", "d",
         "owner"},
        {"key ignoring ASCII case", true, PathForm::kFile, kSection, "abc", "d", "upper"},
        {"section ignoring ASCII case", true, PathForm::kFile, "oTHER", kAccount, "d",
         "other-account"},
        {"trail byte 'A' is not folded", true, PathForm::kFile, kSection, kTrailLowerA, "d", "d"},
        {"name with trail byte 'A'", true, PathForm::kFile, kSection, kTrailUpperA, "d",
         "trail-upper"},
        {"matching double quotes removed", true, PathForm::kFile, kSection, "Quoted", "d",
         "  padded  "},
        {"matching single quotes removed", true, PathForm::kFile, kSection, "Single", "d", "x"},
        {"unmatched quote kept", true, PathForm::kFile, kSection, "Half", "d", "\"x"},
        {"';', '=' and '#' in a value", true, PathForm::kFile, kSection, "multi", "d", "a=b;c#d"},
        {"second section of a name is not read", true, PathForm::kFile, kSection, "late", "d", "d"},
        {"line without '=' is no key", true, PathForm::kFile, kSection, "junk line without equals",
         "d", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        // The file is removed and written again for each case, so no case depends on an earlier
        // one.
        fs::remove(file_, error);
        if (c.fileExists) PutFile(file_, kSample);
        // The blank-prefixed path must still reach the same file, because leading blanks of the
        // path are trimmed.
        const fs::path path = c.path == PathForm::kFile ? file_
                              : c.path == PathForm::kBlankPrefixed
                                  ? fs::path(" \t" + file_.native())
                                  : fs::path("   ");
        EXPECT_EQ(ReadSetting(path, c.section, c.key, c.defaultText), c.expected);
    }
}

// A file kept from an earlier run names its section and keys in the system code page's bytes:
// every key finds its line there, or the user's saved values are lost.
TEST_F(SettingsTest, KeysFindTheLinesOfAnExistingFile) {
    struct Case {
        std::string_view key;
        std::string stored;  // the key's name as the file holds it
    };
    const Case cases[] = {
        {kAccountKey, "\xD5\xCA\xBA\xC5"},                         // 帐号
        {kPasswordKey, "\xC3\xDC\xC2\xEB"},                        // 密码
        {kIntervalKey, "\xB6\xA8\xCA\xB1"},                        // 定时
        {kPeriodKey, "\xC5\xC5\xC3\xFB"},                          // 排名
        {kSiteKey, "\xD5\xBE\xB5\xE3"},                            // 站点
        {kPagesInFlightKey, "\xB2\xA2\xB7\xA2"},                   // 并发
        {kConnectTimeoutKey, "\xC1\xAC\xBD\xD3\xB3\xAC\xCA\xB1"},  // 连接超时
        {kTotalTimeoutKey, "\xD7\xDC\xB3\xAC\xCA\xB1"},            // 总超时
        {kProxyKey, "\xB4\xFA\xC0\xED"},                           // 代理
    };
    // The section line in the stored bytes, with CR LF line ends as in a file kept from an earlier
    // run.
    std::string file = "[\xC9\xE8\xD6\xC3]\r\n";  // [设置]
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each key's value carries its index, so a key that finds another key's line reads the
        // wrong number.
        file += cases[i].stored + "=value" + std::to_string(i) + "\r\n";
    }
    PutFile(file_, file);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The stored name is shown converted to UTF-8, so a failure names the key readably.
        SCOPED_TRACE(AnsiToUtf8(cases[i].stored));
        EXPECT_EQ(ReadSetting(file_, kSettingsSection, cases[i].key, "<missing>"),
                  "value" + std::to_string(i));
    }
}

// A folder in the file's place: reading gives the default, writing fails, and the folder is left a
// folder.
TEST_F(SettingsTest, PathThatIsAFolderGivesTheDefaultAndIsNotWritten) {
    EXPECT_EQ(ReadSetting(folder_, kSection, kAccount, "typed"), "typed");
    EXPECT_FALSE(WriteSetting(folder_, kSection, kAccount, "x"));
    EXPECT_TRUE(fs::is_directory(folder_));
}

TEST_F(SettingsTest, LongTextsAreCutTo10239Bytes) {
    struct Case {
        std::size_t stored;  // 0: no stored value
        std::size_t defaultLength;
        std::size_t expected;
    };
    // The cut applies on reading, to stored values and to defaults alike: 20000 bytes in either
    // form come back as 10239.
    const Case cases[] = {
        {20000, 0, 10239},
        {10239, 0, 10239},
        {10238, 0, 10238},
        {0, 20000, 10239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::error_code error;
        fs::remove(file_, error);
        if (c.stored > 0) {
            ASSERT_TRUE(WriteSetting(file_, kSection, kPassword, std::string(c.stored, 'x')));
        }
        const std::string read =
            ReadSetting(file_, kSection, kPassword, std::string(c.defaultLength, 'd'));
        EXPECT_EQ(read.size(), c.expected);
        // Every byte kept is an 'x' or a 'd', so the cut keeps the head of the text.
        EXPECT_EQ(read.find_first_not_of(c.stored > 0 ? 'x' : 'd'), std::string::npos);
    }
}

TEST_F(SettingsTest, ALongValueIsCutWhereACharacterEnds) {
    const std::string two = Utf8ToAnsi("中");  // two bytes in GB18030
    const std::string four = Utf8ToAnsi("😀");  // four bytes
    ASSERT_EQ(two.size(), 2u);
    ASSERT_EQ(four.size(), 4u);
    const struct {
        std::string stored;
        std::size_t expected;
    } cases[] = {
        {std::string(10238, 'x') + two, 10238},  {std::string(10237, 'x') + two, 10239},
        {std::string(10237, 'x') + four, 10237}, {std::string(10236, 'x') + four, 10236},
        {std::string(10235, 'x') + four, 10239},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        ASSERT_TRUE(WriteSetting(file_, kSection, kPassword, c.stored));
        EXPECT_EQ(ReadSetting(file_, kSection, kPassword), c.stored.substr(0, c.expected));
    }
}

// ---- Writing ---------------------------------------------------------------

TEST_F(SettingsTest, FirstCloseCreatesTheSectionWithFourKeys) {
    // With no file yet, both keys give the empty default.
    EXPECT_EQ(ReadSetting(file_, kSection, kAccount, ""), "");
    EXPECT_EQ(ReadSetting(file_, kSection, kPassword, ""), "");

    EXPECT_TRUE(WriteSetting(file_, kSection, kAccount, "owner"));
    EXPECT_TRUE(WriteSetting(file_, kSection, kPassword, ""));
    EXPECT_TRUE(WriteSetting(file_, kSection, kInterval, "30"));
    EXPECT_TRUE(WriteSetting(file_, kSection, kPeriod, "-1"));

    // A new file uses LF line ends, opens with the section line and lists the keys in the order
    // they were written.
    EXPECT_EQ(FileText(file_), "[" + kSection + "]\n" + kAccount + "=owner\n" + kPassword + "=\n" +
                                   kInterval + "=30\n" + kPeriod + "=-1\n");
    EXPECT_EQ(ReadSetting(file_, kSection, kAccount, "d"), "owner");
    EXPECT_EQ(ReadSetting(file_, kSection, kPassword, "d"), "");
    EXPECT_EQ(ReadSetting(file_, kSection, kInterval, "d"), "30");
    EXPECT_EQ(ReadSetting(file_, kSection, kPeriod, "d"), "-1");
}

TEST_F(SettingsTest, FileIsRewrittenEvenWhenNothingChanged) {
    ASSERT_TRUE(WriteSetting(file_, kSection, kInterval, "1"));
    const std::string before = FileText(file_);
    const ino_t firstInode = InodeOf(file_);
    ASSERT_TRUE(WriteSetting(file_, kSection, kInterval, "1"));
    // A new inode shows the write made a new file and renamed it over the old one, rather than
    // writing in place, even when the bytes are the same.
    EXPECT_NE(InodeOf(file_), firstInode);  // a new file took the old one's place
    EXPECT_EQ(FileText(file_), before);
}

TEST_F(SettingsTest, EveryValueReadsBackAsWritten) {
    const std::string values[] = {
        "",
        "plain",
        " leading blank",
        "trailing blank ",
        "\t tab and blank \t",
        "\"quoted\"",
        "'single'",
        "\"",
        "\"\"",
        "\"half",
        "a;b=c#d",
        "=starts with equals",
        "[looks like a section]",
        "\xC3\xDC\xC2\xEB\xD6\xD0\xCE\xC4\x94\x39\xFC\x36",  // 密码中文😀
        "x" + kTrailBracket + kTrailUpperA,
    };
    // The account line stays in the file throughout, to show that writing the password each time
    // leaves it intact.
    PutFile(file_, "[" + kSection + "]\n" + kAccount + "=owner\n");
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WriteSetting(file_, kSection, kPassword, value));
        EXPECT_EQ(ReadSetting(file_, kSection, kPassword, "d"), value);
        EXPECT_EQ(ReadSetting(file_, kSection, kAccount, "d"), "owner");
    }
}

TEST_F(SettingsTest, WriteChangesOnlyTheLineOfTheKey) {
    struct Case {
        const char* what;
        std::string before, section, key, value, after;
    };
    // In the first case only the account line of the second section changes. " = owner " becomes "
    // = new", keeping the blanks around '=' but not the trailing blank. The Other section's line
    // and everything from the password line on stay byte for byte. A new key goes after its
    // section's last key, ahead of comments and blank lines.
    const Case cases[] = {
        {"existing key, CR LF lines, blanks after '=' kept", kSample, kSection, kAccount, "new",
         "; roomdesk\r\n[Other]\r\n" + kAccount + "=other-account\r\n\r\n  [ " + kSection +
             " ]  ; trailing text\r\n" + kAccount + " = new\r\n" +
             kSample.substr(kSample.find(kPassword + "=\r\n"))},
        {"names ignoring ASCII case keep their spelling", "[set]\nkey=1\n", "SET", "KEY", "2",
         "[set]\nkey=2\n"},
        {"new key after the last key of its section", "[a]\nx=1\n; note\n\n[b]\ny=2\n", "a", "z",
         "3", "[a]\nx=1\nz=3\n; note\n\n[b]\ny=2\n"},
        {"new key under a section without keys", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
        {"new key after a last line without line break", "[a]\nx=1", "a", "y", "2",
         "[a]\nx=1\ny=2\n"},
        {"new section at the end", "; c\n[a]\nx=1", kSection, kAccount, "me",
         "; c\n[a]\nx=1\n[" + kSection + "]\n" + kAccount + "=me\n"},
        {"new lines end like the file's lines", "[a]\r\nx=1\r\n", kSection, kAccount, "me",
         "[a]\r\nx=1\r\n[" + kSection + "]\r\n" + kAccount + "=me\r\n"},
        {"value with blanks stored in quotes", "", "a", "k", " pw ", "[a]\nk=\" pw \"\n"},
        {"value in matching quotes stored in quotes", "", "a", "k", "'x'", "[a]\nk=\"'x'\"\n"},
        {"only the first section of a name", "[a]\nx=1\n[a]\ny=2\n", "a", "y", "3",
         "[a]\nx=1\ny=3\n[a]\ny=2\n"},
        {"section name with a ']' trail byte", "[" + kTrailBracket + "x]\nk=1\n",
         kTrailBracket + "x", "k", "2", "[" + kTrailBracket + "x]\nk=2\n"},
        {"keys before any section are not the section's", "k=0\n[a]\n", "a", "k", "1",
         "k=0\n[a]\nk=1\n"},
        {"leading and trailing blanks of the names", "[a]\nk=1\n", "  a ", "\tk ", "2",
         "[a]\nk=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(file_, c.before);
        EXPECT_TRUE(WriteSetting(file_, c.section, c.key, c.value));
        EXPECT_EQ(FileText(file_), c.after);
        EXPECT_EQ(ReadSetting(file_, c.section, c.key, "d"), c.value);
    }
}

TEST_F(SettingsTest, NamesAndValuesThatCannotBeStoredLeaveTheFileAlone) {
    struct Case {
        const char* what;
        std::string section, key, value;
    };
    // Values with line breaks or NUL, and names that would break the line they sit on, are refused
    // rather than changed.
    const Case cases[] = {
        {"line feed in the value", "a", "k", "one\ntwo"},
        {"carriage return in the value", "a", "k", "one\rtwo"},
        {"NUL in the value", "a", "k", std::string("one\0two", 7)},
        {"line break in the section", "a\nb", "k", "v"},
        {"']' in the section", "a]b", "k", "v"},
        {"section ending in a cut-short character, which takes the ']'", "a\x81", "k", "v"},
        {"'=' in the key", "a", "k=x", "v"},
        {"key starting with '['", "a", "[k]", "v"},
        {"blank section", " \t", "k", "v"},
        {"empty key", "a", "", "v"},
    };
    const std::string before = "[a]\nk=1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(file_, before);
        EXPECT_FALSE(WriteSetting(file_, c.section, c.key, c.value));
        // A refused write leaves the file byte for byte as it was.
        EXPECT_EQ(FileText(file_), before);
    }
    // With no file at all, a refused write creates none.
    fs::remove(file_);
    EXPECT_FALSE(WriteSetting(file_, "a", "k", "one\ntwo"));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_FALSE(WriteSetting(fs::path(" "), "a", "k", "v"));
}

// ---- Safety of the file ----------------------------------------------------

TEST_F(SettingsTest, FileIsOwnerOnly) {
    // A umask of 0 would let a newly created file keep any mode the code asks for. The file must
    // come out 0600 all the same; the old umask is restored after the cases.
    const mode_t oldMask = ::umask(0);  // a permissive umask must not widen the file
    struct Case {
        const char* what;
        std::optional<fs::perms> existing;
    };
    const Case cases[] = {
        {"new file", std::nullopt},
        {"world-readable file rewritten", fs::perms(0644)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        fs::remove(file_, error);
        if (c.existing) {
            PutFile(file_, "[a]\nk=1\n");
            // A 0644 file must become 0600 when rewritten; the new file does not inherit the old
            // mode.
            fs::permissions(file_, *c.existing);
        }
        EXPECT_TRUE(WriteSetting(file_, kSection, kPassword, "secret"));
        EXPECT_EQ(ModeOf(file_), 0600u);
    }
    ::umask(oldMask);
}

// Lowers the file-size limit of the process, so that a write fails part-way,
// also when running as root.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. Only the soft limit is lowered, so the destructor can restore the saved limit
    // without privilege.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the size limit before the old signal handler, so nothing is written past the
    // lowered limit once the handler is back.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(SettingsTest, WriteFailingPartWayKeepsTheOldFile) {
    ASSERT_TRUE(WriteSetting(file_, kSection, kAccount, "owner"));
    const std::string before = FileText(file_);
    {
        // 4096 bytes cannot hold the 8192-byte value, so the new file fails part-way through.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteSetting(file_, kSection, kPassword, std::string(8192, 'p')));
    }
    EXPECT_EQ(FileText(file_), before);
    // Exactly one name remains, so the half-written new file was removed too.
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{file_.filename().native()});
}

// Ctrl+C or the session's end while a file is being replaced: the replacement finishes first and
// the process ends after, so no new file is left half-written beside the old one.
TEST_F(SettingsTest, AStopSignalMidWriteLeavesNoHalfFile) {
    const fs::path jar = folder_ / "cookies.txt";
    // 64 << 20 is 64 MiB, large enough for the write to still be running when the parent sees the
    // new file and sends SIGTERM.
    const std::string contents(std::size_t{64} << 20, 'c');
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The child leaves by _exit, skipping exit handlers and the test framework's teardown in
        // the forked copy.
        WriteFileAtomically(jar, contents);
        ::_exit(0);
    }
    // The writer is asked to stop as soon as its new file appears.
    while (Entries(folder_).empty()) {
    }
    ::kill(writer, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // The child must still end by SIGTERM; the signal is held until the replacement is done, not
    // ignored.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{jar.filename().native()});
    std::error_code error;
    // The jar is whole at its full size, not cut short.
    EXPECT_EQ(fs::file_size(jar, error), contents.size()) << error.message();
}

TEST_F(SettingsTest, ReadOnlyFolderKeepsTheOldFile) {
    ASSERT_TRUE(WriteSetting(file_, kSection, kAccount, "owner"));
    const std::string before = FileText(file_);
    // A folder of 0500 lets no new file be created beside the old one, so the write cannot
    // complete.
    fs::permissions(folder_, fs::perms(0500));
    if (::access(folder_.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "permission bits do not stop this user's writes (root)";
    }
    EXPECT_FALSE(WriteSetting(file_, kSection, kAccount, "changed"));
    EXPECT_EQ(FileText(file_), before);
    EXPECT_EQ(ReadSetting(file_, kSection, kAccount, "d"), "owner");
}

TEST_F(SettingsTest, UnreadableFileIsNeitherReadNorReplaced) {
    const std::string before = "[" + kSection + "]\n" + kAccount + "=owner\nother=kept\n";
    PutFile(file_, before);
    // 0200 allows writing but not reading. A rewrite from an unread file would drop other=kept, so
    // the write must be refused too.
    fs::permissions(file_, fs::perms(0200));
    if (::access(file_.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "permission bits do not stop this user's reads (root)";
    }
    EXPECT_EQ(ReadSetting(file_, kSection, kAccount, "typed"), "typed");
    EXPECT_FALSE(WriteSetting(file_, kSection, kAccount, "changed"));
    fs::permissions(file_, fs::perms(0600));
    EXPECT_EQ(FileText(file_), before);
}

// ---- Files that are no regular files ---------------------------------------

// What is put in the place of a file the program keeps: a link to someone's file, a FIFO (whose
// open waits for a writer), a link to a device that never ends, a file larger than any honest one.
// The link-free reads and writes (the cookie jar, the audit trail, the captcha) refuse each at
// once and leave what it leads to untouched; a write by rename replaces the link itself.
TEST_F(SettingsTest, LinksFifosDevicesAndHugeFilesAreNeitherReadNorWrittenThrough) {
    // The victim's contents and 0644 mode are checked after every case, proving that nothing wrote
    // through to it.
    const fs::path victim = folder_ / "victim";
    PutFile(victim, "victim");
    fs::permissions(victim, fs::perms(0644));
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        FileReadResult followed;  // read where links are followed (the settings file)
        bool appendRefused;       // a huge regular file may still be appended to
    };
    const Case cases[] = {
        {"a link to a file", [&](const fs::path& p) { fs::create_symlink(victim, p); },
         FileReadResult::kRead, true},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         FileReadResult::kRefused, true},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         FileReadResult::kRefused, true},
        {"over the limit",
         [](const fs::path& p) {
             // One byte over kSmallFileLimit, made by extending the file rather than writing its
             // bytes.
             PutFile(p, "x");
             fs::resize_file(p, kSmallFileLimit + 1);
         },
         FileReadResult::kRefused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path place = folder_ / "file";
        std::error_code error;
        fs::remove(place, error);
        c.make(place);
        // Filled beforehand, so the test proves that a refused read empties it.
        Bytes contents = "left over";
        // The default read follows no links and refuses all four forms.
        EXPECT_EQ(ReadWholeFile(place, contents), FileReadResult::kRefused);
        EXPECT_EQ(contents, "");
        EXPECT_EQ(ReadWholeFile(place, contents, {.followLinks = true}), c.followed);
        // A nonzero result means the append was refused.
        EXPECT_EQ(AppendLineDurably(place, "line\n") != 0, c.appendRefused);
        EXPECT_EQ(FileText(victim), "victim");
        EXPECT_EQ(ModeOf(victim), 0644u);

        // Writing by rename replaces whatever is at the place, link included, with a regular file
        // and never touches the link's target.
        EXPECT_TRUE(WriteFileAtomically(place, "new"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place)));
        EXPECT_EQ(FileText(place), "new");
        EXPECT_EQ(FileText(victim), "victim");
    }
    Bytes none;
    // An absent file is kMissing, distinct from kRefused.
    EXPECT_EQ(ReadWholeFile(folder_ / "missing", none), FileReadResult::kMissing);
}

// The settings file in a FIFO's or a device's place: the start keeps its defaults at once, and a
// write leaves it as it is.
TEST_F(SettingsTest, SettingsThatAreNoRegularFileGiveTheDefaultsAtOnce) {
    const std::function<void(const fs::path&)> makers[] = {
        [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
    };
    for (const auto& make : makers) {
        std::error_code error;
        fs::remove(file_, error);
        make(file_);
        // A FIFO or a device is not readable as settings, so the program starts with its defaults
        // without waiting on it.
        EXPECT_FALSE(SettingsFileReadable(file_));
        EXPECT_EQ(ReadSetting(file_, kSection, kAccount, "typed"), "typed");
        EXPECT_FALSE(WriteSetting(file_, kSection, kAccount, "owner"));
        // After the refused write the place still holds the FIFO or the link.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file_)));
    }
    fs::remove(file_);
    // An absent settings file counts as readable.
    EXPECT_TRUE(SettingsFileReadable(file_));
}

// ---- Where the file lives --------------------------------------------------

TEST_F(SettingsTest, SystemPlacesStartFromTheRunningExecutable) {
    const ProgramPlaces places = SystemProgramPlaces();
    // The test binary itself must be in the folder the system reports.
    EXPECT_TRUE(fs::is_regular_file(places.executableFolder / "settings_test"))
        << places.executableFolder;
    // The predicate says the folder is writable, so the settings stay beside the executable.
    const fs::path path = ChooseProgramFiles(places, [](const fs::path&) { return true; }).settings;
    EXPECT_EQ(path.parent_path(), places.executableFolder);
    const std::u8string name = path.filename().u8string();
    EXPECT_TRUE(name == u8"设置.ini") << path;
}

// Sets or clears environment variables for one test and restores them after.
class EnvironmentGuard {
public:
    // Records for each name its value or its absence, so the destructor can restore either one.
    explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = std::getenv(name.c_str());
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i) Set(names_[i], saved_[i]);
    }
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        // setenv's last argument 1 overwrites an existing value.
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

// Without HOME (cron, `env -i`, a service) the home folder is the account's: no configuration
// folder would leave the files beside the program, in whatever folder that is.
TEST_F(SettingsTest, ConfigFolderComesFromXdgConfigHomeOrHome) {
    EnvironmentGuard guard({"XDG_CONFIG_HOME", "HOME"});
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    // The home folder from the account's passwd entry, used when neither variable gives an
    // absolute path.
    const fs::path accounts = fs::path(account->pw_dir) / ".config" / "roomdesk";
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    // XDG_CONFIG_HOME counts only when it is non-empty and absolute; otherwise HOME plus .config
    // is used, again only if absolute; otherwise the account's home folder is.
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/roomdesk"},
        {std::nullopt, "/home/u", "/home/u/.config/roomdesk"},
        {"", "/home/u", "/home/u/.config/roomdesk"},
        {"relative/cfg", "/home/u", "/home/u/.config/roomdesk"},
        {"/x/cfg", std::nullopt, "/x/cfg/roomdesk"},
        {std::nullopt, std::nullopt, accounts},
        {"", "", accounts},
        {"relative/cfg", "relative/home", accounts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EnvironmentGuard::Set("XDG_CONFIG_HOME", c.xdg);
        EnvironmentGuard::Set("HOME", c.home);
        EXPECT_EQ(SystemProgramPlaces().configFolder, c.expected);
    }
}

TEST_F(SettingsTest, ExecutableFolderWritabilityChoosesTheFile) {
    struct Case {
        const char* what;
        bool executableFolderWritable;
        bool configFolderKnown;
        std::optional<std::string> besideExecutable, inConfig;
        bool expectConfig;
        std::optional<std::string> configAfter;  // contents of the config file afterwards
    };
    const Case cases[] = {
        {"writable, no file", true, true, std::nullopt, std::nullopt, false, std::nullopt},
        {"writable, both files", true, true, "beside", "config", false, "config"},
        {"read-only, no file", false, true, std::nullopt, std::nullopt, true, std::nullopt},
        {"read-only, both files", false, true, "beside", "config", true, "config"},
        {"read-only, file beside only: copied", false, true, "beside", std::nullopt, true,
         "beside"},
        {"read-only, no config folder known", false, false, std::nullopt, std::nullopt, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        fs::remove_all(folder_ / "bin", error);
        fs::remove_all(folder_ / "config", error);
        // An empty configFolder means no configuration folder is known.
        ProgramPlaces places{folder_ / "bin", c.configFolderKnown ? folder_ / "config" : ""};
        fs::create_directories(places.executableFolder);
        if (c.besideExecutable) {
            PutFile(places.executableFolder / kSettingsFileName, *c.besideExecutable);
        }
        if (c.inConfig) {
            fs::create_directories(places.configFolder);
            PutFile(places.configFolder / kSettingsFileName, *c.inConfig);
        }
        const bool writable = c.executableFolderWritable;
        // The predicate stands in for the writability check and must be asked only about the
        // executable's folder.
        const fs::path path = ChooseProgramFiles(places, [&](const fs::path& folder) {
                                  EXPECT_EQ(folder, places.executableFolder);
                                  return writable;
                              }).settings;
        // A writable executable folder keeps the file beside it even when the configuration folder
        // has one. A read-only one moves it to config, unless no config folder is known.
        EXPECT_EQ(path, (c.expectConfig ? places.configFolder : places.executableFolder) /
                            kSettingsFileName);
        const fs::path inConfig = places.configFolder / kSettingsFileName;
        if (c.configAfter) {
            EXPECT_EQ(FileText(inConfig), *c.configAfter);
            // Only a file copied over from beside the executable is checked for 0600; a config
            // file that already existed keeps its own mode.
            if (!c.inConfig) {
                EXPECT_EQ(ModeOf(inConfig), 0600u);
            }
        } else if (c.configFolderKnown) {
            EXPECT_FALSE(fs::exists(inConfig));
        }
    }
}

TEST_F(SettingsTest, FirstWriteCreatesTheConfigFolderOwnerOnly) {
    // The configuration folder is two levels below folders that do not exist yet.
    const ProgramPlaces places{folder_ / "bin", folder_ / "home" / ".config" / "roomdesk"};
    fs::create_directories(places.executableFolder);
    const fs::path path =
        ChooseProgramFiles(places, [](const fs::path&) { return false; }).settings;
    ASSERT_EQ(path, places.configFolder / kSettingsFileName);
    // Before any write, reading the chosen path gives the empty default.
    EXPECT_EQ(ReadSetting(path, kSection, kAccount, ""), "");

    EXPECT_TRUE(WriteSetting(path, kSection, kAccount, "owner"));
    // The first write creates the missing folders; the configuration folder must be 0700.
    EXPECT_EQ(ModeOf(places.configFolder), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
    // A second choice finds the written file in the configuration folder.
    EXPECT_EQ(
        ReadSetting(ChooseProgramFiles(places, [](const fs::path&) { return false; }).settings,
                    kSection, kAccount, ""),
        "owner");
}

TEST_F(SettingsTest, NoSettingsFileBesideAnExecutableUnderUsr) {
    const struct {
        fs::path folder;
        bool system;
    } cases[] = {
        {"/usr", true},
        {"/usr/bin", true},
        {"/usr/local/bin/", true},
        {"/usr/../usr/bin", true},
        {"/usrlocal/bin", false},
        {"/opt/roomdesk", false},
        {"/home/u/usr/bin", false},
        {"usr/bin", false},
    };
    // "/usr" and everything under it count, after normalising ".." and a trailing slash.
    // "/usrlocal" does not count, because the match is by whole components, and neither does a
    // relative path.
    for (const auto& c : cases) EXPECT_EQ(IsSystemFolder(c.folder), c.system) << c.folder;

    // A folder root may write to is still no place for the file when it is a system folder.
    const fs::path tree = folder_ / "tree";
    fs::create_directories(tree);
    EXPECT_TRUE(FilesFitBeside(tree));
    // /usr/bin is refused even though root may write to it.
    EXPECT_FALSE(FilesFitBeside("/usr/bin"));
    // Without a predicate the default check is used, so the file falls back to the configuration
    // folder.
    EXPECT_EQ(ChooseProgramFiles({"/usr/bin", folder_ / "config"}).settings,
              folder_ / "config" / kSettingsFileName);
}

TEST_F(SettingsTest, ReadOnlyExecutableFolderUsesTheConfigFolder) {
    const ProgramPlaces places{folder_ / "bin", folder_ / "config"};
    fs::create_directories(places.executableFolder);
    // Before the mode change the folder is writable, so the file is beside it.
    EXPECT_EQ(ChooseProgramFiles(places).settings, places.executableFolder / kSettingsFileName);
    fs::permissions(places.executableFolder, fs::perms(0555));
    if (FolderIsWritable(places.executableFolder)) {
        GTEST_SKIP() << "permission bits do not stop this user's writes (root)";
    }
    EXPECT_EQ(ChooseProgramFiles(places).settings, places.configFolder / kSettingsFileName);
}

// ---- The site's base address -----------------------------------------------

TEST_F(SettingsTest, SiteBaseAddressFallsBackToTheDefault) {
    struct Case {
        std::optional<std::string> line;  // the line of key "站点"; none: no such key
        std::string expected;
    };
    const std::string fallback = "http://127.0.0.1:9";
    const Case cases[] = {
        {std::nullopt, fallback},
        {kSite + "=http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {kSite + "=http://site.test/", "http://site.test"},
        {kSite + " =  http://site.test//  ", "http://site.test"},
        {kSite + "=", fallback},
        {kSite + "=/", fallback},
    };
    const std::string head = "[" + kSection + "]\n" + kAccount + "=owner\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.value_or("(none)"));
        // A missing key is written as an empty line after the account line.
        PutFile(file_, head + c.line.value_or("") + "\n");
        EXPECT_EQ(SiteBaseAddress(file_, fallback), c.expected);
    }
}

}  // namespace
}  // namespace roomdesk
