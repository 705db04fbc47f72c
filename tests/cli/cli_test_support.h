// What the command-line tests share: a console whose input is scripted and whose output is kept,
// and a stand-in site with a folder of the test's own for the settings, the cookie jar and the
// audit trail.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "ranking/rank_period.h"
#include "settings/program_files.h"
#include "site/stand_in_site.h"

namespace roomdesk::cli::testing {

class ScriptedConsole final : public Console {
public:
    // Each line is made when it is read, so it may depend on what happened before.
    using Line = std::function<std::string()>;

    std::ostream& Out() override { return out_; }
    std::ostream& Err() override { return err_; }
    std::optional<std::string> ReadLine(std::string_view prompt) override;
    std::optional<std::string> ReadSecret(std::string_view prompt) override;
    bool InIsTerminal() const override { return terminal_; }
    bool OutIsTerminal() const override { return terminal_; }
    bool ErrIsTerminal() const override { return terminal_; }

    void Type(Line line) { lines_.push_back(std::move(line)); }
    void Type(const std::string& line) {
        Type([line] { return line; });
    }
    // All three streams are terminals from now on.
    void BeTerminal() { terminal_ = true; }

    std::string OutText() const { return out_.str(); }
    std::string ErrText() const { return err_.str(); }
    // The prompts, in order; "(secret)" after a prompt read without echo.
    const std::vector<std::string>& Prompts() const { return prompts_; }

private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::deque<Line> lines_;
    std::vector<std::string> prompts_;
    bool terminal_ = false;
};

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliSiteTest : public ::testing::Test {
protected:
    explicit CliSiteTest(site::SiteData data) : site_(std::move(data)) {}

    void SetUp() override;
    void TearDown() override;

    // Runs one command line with the test's settings file and the site's address in it.
    CliRun Run(std::initializer_list<std::string> args);
    CliRun Run(std::initializer_list<std::string> args, ScriptedConsole& console);
    // "login" as demo / demo123 with the digits of the captcha the command fetched; asserts it
    // succeeded.
    void LogIn();

    std::filesystem::path Folder() const { return folder_; }
    // The files the commands use: all in Folder() unless UseFiles said otherwise.
    const ProgramFiles& Files() const { return files_; }
    std::filesystem::path SettingsFile() const { return files_.settings; }
    // Runs the commands with `files` from now on, their settings file naming the site.
    void UseFiles(ProgramFiles files);
    // The date the commands' updates ask the site for from now on, YYYY-MM-DD.
    void SetToday(std::string date) {
        today_ = [date] { return date; };
    }

    site::StandInSite site_;

private:
    std::filesystem::path folder_;
    ProgramFiles files_;
    TodayFunction today_;
};

// The mode bits of a file.
unsigned ModeOf(const std::filesystem::path& path);

}  // namespace roomdesk::cli::testing
