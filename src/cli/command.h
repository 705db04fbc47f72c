// One command of roomdesk-cli: its name and summary, its options, and what it does when run.
// Each command is a class of its own (login_command.h, rank_command.h, admin_commands.h,
// audit_command.h, logout_command.h); command_registry.h lists them, and the command line
// (cli_app.cpp) only hands the command named on it its options and runs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_context.h"
#include "cli/record_format.h"

namespace CLI {
class App;
}

namespace roomdesk::cli {

class Command {
public:
    // `summary` is the command's line in the program's --help.
    Command(std::string_view name, std::string_view summary) : name_(name), summary_(summary) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    std::string_view Name() const { return name_; }
    std::string_view Summary() const { return summary_; }

    // Declares the command's options and arguments on its part of the command line (`command`,
    // which also answers its --help); the values given are kept in this object for Run.
    virtual void AddOptions(CLI::App& command) = 0;
    // Runs the command with the values given; gives its exit code (ExitCode).
    virtual int Run(CliContext& context) = 0;

private:
    std::string_view name_;
    std::string_view summary_;
};

// The --format option of a command that writes records: table unless told otherwise.
class FormatOption {
public:
    void AddTo(CLI::App& command);
    RecordFormat Format() const;

private:
    std::string name_ = "table";
};

// The --yes option of a command that changes the room, and the owner's confirmation.
class ConfirmOption {
public:
    void AddTo(CLI::App& command);
    // Nothing when the owner confirmed `question` (or gave --yes); otherwise the exit code:
    // without a terminal to ask on, kUsage; when the owner did not say yes, kRefused.
    std::optional<int> Unconfirmed(Console& console, const std::string& question) const;

private:
    bool yes_ = false;
};

}  // namespace roomdesk::cli
