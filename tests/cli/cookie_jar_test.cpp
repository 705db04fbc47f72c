// The account the cookie jar keeps beside the session: written by a login, kept by every later
// save, and read back byte for byte whatever the nickname holds.
#include "cli/cookie_jar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "web/web_session.h"

namespace roomdesk::cli {
namespace {

class CookieJarTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override {
        ClearCookieStore();
        std::filesystem::remove_all(folder_);
    }

    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("roomdesk-jar-" + std::to_string(::getpid()));
    const ProgramFiles files_ = ProgramFilesIn(folder_);
};

TEST_F(CookieJarTest, TheAccountOfTheLoginIsReadBackAsItWasGiven) {
    const std::string nicknames[] = {
        "demo",
        "主播甲",
        "two words",
        "100%",
        "%41",
        "line\nbreak",
        "tab\there",
        "del\x7f",
        "\xd6\xf7\xb2\xa5",  // 主播 in GBK, as the system's code page may give it
        "",
    };
    for (const std::string& nickname : nicknames) {
        SCOPED_TRACE(nickname);
        ASSERT_TRUE(ReplaceSession(files_, nickname));
        Bytes jar;
        ASSERT_EQ(LoadSession(files_, jar), JarLoad::kLoaded);
        EXPECT_EQ(JarAccount(jar), nickname);
        // The name stays on its own line: no line of the jar but the header and it is a comment.
        EXPECT_EQ(std::count(jar.begin(), jar.end(), '\n'), 2) << jar;
    }
}

TEST_F(CookieJarTest, ASaveOfTheSessionKeepsItsAccount) {
    ASSERT_TRUE(ReplaceSession(files_, "主播甲"));
    Bytes loaded;
    ASSERT_EQ(LoadSession(files_, loaded), JarLoad::kLoaded);
    ImportCookieStore("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n");
    ASSERT_EQ(SaveSessionIfUnchanged(files_, loaded), JarSave::kSaved);
    Bytes saved;
    ASSERT_EQ(LoadSession(files_, saved), JarLoad::kLoaded);
    EXPECT_EQ(JarAccount(saved), "主播甲");
    EXPECT_NE(saved.find("\tsid\tabc"), std::string::npos) << saved;
    // A jar of an earlier version names no account.
    EXPECT_EQ(JarAccount("# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n"),
              "");
}

}  // namespace
}  // namespace roomdesk::cli
