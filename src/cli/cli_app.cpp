#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <optional>

#include "audit/audit_log.h"
#include "cli/admin_commands.h"
#include "cli/cli_context.h"
#include "cli/login_command.h"
#include "cli/rank_command.h"
#include "pager/pager.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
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

Text SiteAddress(const std::string& option, const std::filesystem::path& settings) {
    if (option.empty()) return SiteBaseAddress(settings, kDefaultSiteAddress);
    Text address = option;
    while (address.ends_with('/')) address.pop_back();
    return address;
}

int RunAudit(CliContext& context, RecordFormat format) {
    const auto entries = ReadAuditFile(context.files.audit);
    if (!entries) {
        context.console.Err() << "roomdesk-cli: cannot read " << PathText(context.files.audit)
                              << std::endl;
        return kUnreachable;
    }
    WriteRecords(context.console.Out(), format, kAuditKeys, *entries);
    return kDone;
}

int RunLogout(CliContext& context) {
    context.console.Err() << (ForgetSession(context.files) ? "Logged out." : "No session was kept.")
                          << std::endl;
    return kDone;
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
            ->check(CLI::PositiveNumber)
            ->capture_default_str();
    rankCommand->add_flag("--all", all, "every viewer")->excludes(topOption);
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

    CliContext context{
        console, CliFilesBeside(settingsPath), SiteAddress(site, settingsPath),
        PagesInFlightOf(ReadSetting(settingsPath, kSettingsSection, kPagesInFlightKey))};
    const RecordFormat recordFormat = *RecordFormatNamed(format);
    if (*loginCommand) return RunLogin(context, login);
    if (*rankCommand) {
        return RunRank(context, *PeriodNamed(periodName),
                       all ? std::nullopt : std::optional<int>(top), recordFormat);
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
