#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <optional>

#include "audit/audit_log.h"
#include "cli/admin_commands.h"
#include "cli/cli_context.h"
#include "cli/login_command.h"
#include "cli/rank_command.h"
#include "settings/settings_path.h"
#include "shell/shell_config.h"

namespace roomdesk::cli {

namespace {

constexpr const char* kExitCodes =
    "\nExit codes: 0 done; 1 the site refused (or the change was not confirmed); 2 a wrong "
    "command line; 3 the site could not be reached or answered with an error; 4 log in first: "
    "no session is kept, or the site has ended it; 5 standard output could not be written.";

// The --format option of `command`, table unless told otherwise.
CLI::Option* AddFormat(CLI::App& command, std::string& format) {
    return command.add_option("--format", format, "table, csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
}

// The configuration of the settings file, with the site's address of --site when given.
ShellConfig ConfigOf(const std::string& siteOption, const std::filesystem::path& settings) {
    ShellConfig config = ShellConfigFrom(settings);
    if (!siteOption.empty()) {
        config.baseAddress = siteOption;
        while (config.baseAddress.ends_with('/')) config.baseAddress.pop_back();
    }
    return config;
}

int RunAudit(CliContext& context, RecordFormat format) {
    Console& console = context.console;
    // A table's columns are as wide as their widest cell: the file is read once to measure
    // them, then again to write it a line at a time, so that no file is held whole.
    std::optional<TableWidths> widths;
    if (format == RecordFormat::kTable) {
        widths.emplace(kAuditKeys);
        ReadAuditFile(context.files.audit,
                      [&widths](nlohmann::ordered_json&& entry) { widths->Add(entry); });
    }
    RecordWriter writer = widths ? RecordWriter(console.Out(), *widths)
                                 : RecordWriter(console.Out(), format, kAuditKeys);
    const AuditReading reading = ReadAuditFile(
        context.files.audit, [&writer](nlohmann::ordered_json&& entry) { writer.Add(entry); });
    writer.Finish();
    if (reading.unreadableLines > 0) {
        // The rest is shown all the same: a line cut short by a crash loses only itself.
        std::string where;
        for (const std::size_t number : reading.firstUnreadable) {
            where += (where.empty() ? "" : ", ") + std::to_string(number);
        }
        if (reading.unreadableLines > reading.firstUnreadable.size()) where += ", …";
        console.Err() << "roomdesk-cli: " << reading.unreadableLines << " line"
                      << (reading.unreadableLines == 1 ? "" : "s") << " of "
                      << PathText(context.files.audit) << " could not be read (line"
                      << (reading.unreadableLines == 1 ? " " : "s ") << where << ")" << std::endl;
    }
    if (reading.failed) {
        console.Err() << "roomdesk-cli: cannot read " << PathText(context.files.audit) << std::endl;
        return kUnreachable;
    }
    return kDone;
}

int RunLogout(CliContext& context) {
    switch (ForgetSession(context.files.cookieJar)) {
        case JarForget::kForgotten:
            context.console.Err() << "Logged out." << std::endl;
            return kDone;
        case JarForget::kNone:
            context.console.Err() << "No session was kept." << std::endl;
            return kDone;
        case JarForget::kFailed:
            break;
    }
    context.console.Err() << "roomdesk-cli: cannot delete the session "
                          << PathText(context.files.cookieJar) << "; still logged in" << std::endl;
    return kUnreachable;
}

int RunCommandLine(const std::vector<std::string>& args, Console& console,
                   const std::filesystem::path& settingsPath) {
    CLI::App app(
        "roomdesk-cli: the room owner's desk on the command line: log in, rankings, "
        "room administrators and their audit trail.",
        "roomdesk-cli");
    app.footer(kExitCodes);
    app.require_subcommand(1);
    app.set_version_flag("--version", ROOMDESK_VERSION);
    std::string site;
    app.add_option("--site", site,
                   "the site's address, instead of the settings file's \"站点\" (before the "
                   "command)");

    LoginOptions login;
    CLI::App* loginCommand = app.add_subcommand(
        "login", "log in with nickname, password and captcha; the session is kept until logout");
    loginCommand->add_option("--nickname", login.nickname,
                             "the account (default: the settings file's, else asked)");
    loginCommand->add_option(
        "--password", login.password,
        "the password (default: the settings file's, else asked without echo)");

    std::string periodName;
    int top = 10;
    bool all = false;
    std::string format = "table";
    CLI::App* rankCommand = app.add_subcommand("rank", "a period's ranking of gift totals");
    rankCommand->add_option("period", periodName, "day, week, month or quarter")
        ->required()
        ->check(CLI::IsMember({"day", "week", "month", "quarter"}));
    CLI::Option* topOption =
        rankCommand->add_option("--top", top, "the first N viewers (default 10)")
            ->check(CLI::Validator(
                [](const std::string& value) -> std::string {
                    const bool whole = !value.empty() &&
                                       value.find_first_not_of("0123456789") == std::string::npos &&
                                       value.find_first_not_of('0') != std::string::npos &&
                                       value.size() < 10;
                    return whole ? "" : "--top takes a whole number from 1 up";
                },
                "N"))
            ->capture_default_str();
    rankCommand->add_flag("--all", all, "every viewer")->excludes(topOption);
    bool partial = false;
    rankCommand->add_flag("--partial", partial,
                          "print the ranking of the pages that came when some did not");
    AddFormat(*rankCommand, format);

    CLI::App* adminsCommand = app.add_subcommand("admins", "the room's administrators");
    AddFormat(*adminsCommand, format);

    std::string subject;
    bool yes = false;
    CLI::App* grantCommand =
        app.add_subcommand("grant", "make a viewer an administrator of the room");
    grantCommand->add_option("nickname", subject, "the viewer's nickname")->required();
    grantCommand->add_flag("--yes,-y", yes, "do not ask for confirmation");

    CLI::App* removeCommand = app.add_subcommand("remove", "remove an administrator");
    removeCommand->add_option("uid", subject, "the administrator's uid (see admins)")
        ->required()
        ->check([](const std::string& uid) { return uid.empty() ? "the uid is empty" : ""; });
    removeCommand->add_flag("--yes,-y", yes, "do not ask for confirmation");

    CLI::App* auditCommand = app.add_subcommand(
        "audit", "every grant and removal attempted, from the window and the command line");
    AddFormat(*auditCommand, format);

    CLI::App* logoutCommand = app.add_subcommand("logout", "forget the kept session");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, console.Out(), console.Err());
        return code == 0 ? kDone : kUsage;
    }

    const ShellConfig config = ConfigOf(site, settingsPath);
    SetWebSettings(config.web);
    CliContext context{
        console, CliFilesBeside(settingsPath), config.baseAddress, config.pagesInFlight, false,
        Bytes()};
    const RecordFormat recordFormat = *RecordFormatNamed(format);
    if (*loginCommand) return RunLogin(context, login);
    if (*rankCommand) {
        return RunRank(context, *PeriodNamed(periodName),
                       all ? std::nullopt : std::optional<int>(top), recordFormat, partial);
    }
    if (*adminsCommand) return RunAdmins(context, recordFormat);
    if (*grantCommand) return RunGrant(context, subject, yes);
    if (*removeCommand) return RunRemove(context, subject, yes);
    if (*auditCommand) return RunAudit(context, recordFormat);
    if (*logoutCommand) return RunLogout(context);
    return kUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, Console& console,
           const std::filesystem::path& settingsPath) {
    const int code = RunCommandLine(args, console, settingsPath);
    // Records that never reached standard output (closed, a full disk) are no success. A command
    // that failed has said why already and wrote nothing there.
    if (code != kDone || console.Out().flush()) return code;
    console.Err() << "roomdesk-cli: cannot write to standard output" << std::endl;
    return kOutputLost;
}

}  // namespace roomdesk::cli
