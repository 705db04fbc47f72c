// The audit trail's lines, its file, and a write that fails.
#include "audit/audit_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "settings/program_files.h"
#include "text/encoding.h"

namespace roomdesk {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder under the temp directory, named by process id and removed before and
// after the test, so files left by an earlier run cannot change the results.
class AuditLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("roomdesk-audit-test-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // POSIX mode bits; Windows has none to check (the folder's access list decides there).
    static void ExpectMode(const fs::path& path, unsigned mode) {
#ifdef _WIN32
        // Casts to void so the parameters count as used on Windows.
        static_cast<void>(path);
        static_cast<void>(mode);
#else
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
        // Only the permission bits are compared; the file-type bits are masked off.
        EXPECT_EQ(status.st_mode & 0777, mode) << path;
#endif
    }

    fs::path folder_;
};

AdminAttempt Grant(std::string_view nickname) {
    // A grant from the week ranking. The nickname is converted to ANSI because attempts carry ANSI
    // text.
    return AdminAttempt(AdminAction::kGrant, "week", Utf8ToAnsi(nickname));
}

TEST_F(AuditLogTest, EveryAttemptIsOneLineWithItsOutcome) {
    const fs::path path = ProgramFilesIn(folder_ / "config").audit;
    EXPECT_EQ(path, folder_ / "config" / "audit.jsonl");
    AuditLog log(path);
    const AdminAttempt removal(AdminAction::kRemove, kRosterSource, "20001");
    WebResponse refused;
    refused.httpStatus = 500;
    // Answered takes the verdict and then the message. Failed marks the entry failed, leaves the
    // verdict null and puts the site's error text in the message.
    ASSERT_TRUE(log.Append(Grant("小明").Answered("", Utf8ToAnsi("谢主隆恩！！！"))));
    ASSERT_TRUE(log.Append(Grant("A😀").Answered(Utf8ToAnsi("没有找到该会员"), "")));
    ASSERT_TRUE(log.Append(removal.Failed(refused)));

    const auto entries = ReadAuditFile(path);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    // Each line is compared as dumped text after its time field is erased. ordered_json keeps the
    // file's key order, so the order of keys in a written line is tested too. The ANSI text comes
    // back as the same UTF-8, the emoji included.
    const char* const expected[] = {
        R"({"action":"grant","nickname":"小明","uid":null,"from":"week","failed":false,)"
        R"("verdict":"","message":"谢主隆恩！！！"})",
        R"({"action":"grant","nickname":"A😀","uid":null,"from":"week","failed":false,)"
        R"("verdict":"没有找到该会员","message":""})",
        R"({"action":"remove","nickname":null,"uid":"20001","from":"roster","failed":true,)"
        R"("verdict":null,"message":"网站返回错误（HTTP 500）"})",
    };
    // Local time to the second with a numeric offset: no fractions and no Z suffix.
    const std::regex localTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    for (std::size_t i = 0; i < entries->size(); ++i) {
        nlohmann::ordered_json entry = (*entries)[i];
        // Time must be the first key of every line.
        EXPECT_EQ(entry.begin().key(), "time");
        EXPECT_TRUE(std::regex_match(entry["time"].get<std::string>(), localTime)) << entry["time"];
        entry.erase("time");
        EXPECT_EQ(entry.dump(), expected[i]);
    }
    // The file must be owner read/write only, and the folder it created owner-only.
    ExpectMode(path, 0600);
    ExpectMode(path.parent_path(), 0700);
}

TEST_F(AuditLogTest, ALongReplyIsCutOnACharacterBoundary) {
    AuditLog log(folder_ / "audit.jsonl");
    // 1000 bytes would end inside the 334th three-byte character.
    std::string chinese;
    for (int i = 0; i < 400; ++i) chinese += "页";
    ASSERT_TRUE(log.Append(Grant("a").Answered(Utf8ToAnsi(chinese), "")));
    const auto entries = ReadAuditFile(log.Path());
    ASSERT_TRUE(entries && entries->size() == 1);
    // 400 three-byte characters make 1200 bytes. A cut at 1000 bytes would split the 334th
    // character (1000 = 3·333 + 1), so the verdict keeps 333 whole characters, which is 999 bytes.
    EXPECT_EQ((*entries)[0]["verdict"], chinese.substr(0, std::size_t{333} * 3));
}

TEST_F(AuditLogTest, AReadableFileBecomesOwnerOnlyAndForeignLinesAreSkipped) {
    fs::create_directories(folder_);
    const fs::path path = folder_ / "audit.jsonl";
    // Neither line is an entry: the first is not JSON, and the second is JSON but not an object.
    // Both are skipped by the reader.
    std::ofstream(path) << "not json\n[1,2]\n";
    // A group- and world-readable file that Append must tighten to 0600.
    fs::permissions(path, fs::perms(0644));
    AuditLog log(path);
    ASSERT_TRUE(log.Append(Grant("ab").Answered("", "")));
    ExpectMode(path, 0600);
    const auto entries = ReadAuditFile(path);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0]["nickname"], "ab");

    // A missing file reads as an engaged, empty result rather than a failure.
    EXPECT_EQ(ReadAuditFile(folder_ / "missing.jsonl")->size(), 0u);
}

TEST_F(AuditLogTest, AnEntryAfterATornLineStartsALineOfItsOwn) {
    fs::create_directories(folder_);
    const fs::path path = folder_ / "audit.jsonl";
    // The first entry's write was cut short by a crash.
    std::ofstream(path) << R"({"time":"t","action":"grant","nickname":"first"})"
                           "\n"
                        << R"({"time":"t","action":"gra)";
    AuditLog log(path);
    ASSERT_TRUE(log.Append(Grant("after").Answered("", "")));
    std::vector<std::string> nicknames;
    const AuditReading reading = ReadAuditFile(
        path, [&](nlohmann::ordered_json&& entry) { nicknames.push_back(entry["nickname"]); });
    EXPECT_EQ(nicknames, (std::vector<std::string>{"first", "after"}));
    EXPECT_EQ(reading.unreadableLines, 1u);
    EXPECT_EQ(reading.firstUnreadable, std::vector<std::size_t>{2});
    EXPECT_FALSE(reading.failed);
}

TEST_F(AuditLogTest, UnreadableLinesAreCountedWithTheirNumbersAndTheRestIsRead) {
    fs::create_directories(folder_);
    const fs::path path = folder_ / "audit.jsonl";
    const std::string entry = R"({"action":"grant"})";
    const struct {
        const char* what;
        std::string contents;
        std::size_t entries;
        std::size_t unreadable;
        std::vector<std::size_t> listed;
    } cases[] = {
        {"clean, CR LF and empty lines", entry + "\r\n\n" + entry + "\n", 2, 0, {}},
        {"garbage between", "garbage\n" + entry + "\n\xFF\x01\n[1]\n" + entry, 2, 3, {1, 3, 4}},
        {"a line too long for an entry",
         std::string(3 << 20, 'x') + "\n" + entry + "\n",
         1,
         1,
         {1}},
        {"empty lines are counted", std::string(25, '\n') + "x\n", 0, 1, {26}},
        {"twelve bad lines",
         [] {
             std::string lines;
             for (int i = 0; i < 12; ++i) lines += "bad\n";
             return lines;
         }(),
         0,
         12,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.contents;
        std::size_t entries = 0;
        const AuditReading reading =
            ReadAuditFile(path, [&](nlohmann::ordered_json&&) { ++entries; });
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(reading.unreadableLines, c.unreadable);
        EXPECT_EQ(reading.firstUnreadable, c.listed);
        EXPECT_FALSE(reading.failed);
    }
}

// A plain file where the folder should be makes every write fail. Three recorder calls and one
// Append bring a single report. Append returns false, while the recorder returns nothing and so
// never stops its caller.
TEST_F(AuditLogTest, AFailedWriteIsReportedOnceAndBlocksNothing) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "file") << "x";
    std::vector<std::string> reports;
    AuditLog log(folder_ / "file" / "audit.jsonl",
                 [&](const std::string& why) { reports.push_back(why); });
    const AdminRecorder record = log.Recorder();
    for (int i = 0; i < 3; ++i) record(Grant("ab"));
    EXPECT_FALSE(log.Append(Grant("ab")));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot write the audit trail"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace roomdesk
