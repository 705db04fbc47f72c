/*
 * Builds the CLI11 parser with one subcommand per command from AllCommands and parses the
 * arguments. It then checks the program files and the settings file before building the
 * configuration and the command context. The chosen command runs with a HistoryRecorder attached
 * to the room, and the history is flushed after it. RunCli then checks that standard output took
 * everything written to it.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/cli_context.h"
#include "cli/command_registry.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "shell/shell_config.h"

namespace roomdesk::cli {

namespace {

constexpr const char* kExitCodes =
    "\nExit codes: 0 done; 1 the site refused (or the change was not confirmed); 2 a wrong "
    "command line; 3 the site could not be reached or answered with an error; 4 log in first: "
    "no session is kept, or the site has ended it; 5 standard output could not be written.";

// The configuration of the settings file, with the site's address of --site when given.
ShellConfig ConfigOf(const std::string& siteOption, const ProgramFiles& files) {
    ShellConfig config = ShellConfigFrom(files);
    if (!siteOption.empty()) {
        config.baseAddress = siteOption;
        while (config.baseAddress.ends_with('/')) config.baseAddress.pop_back();
    }
    return config;
}

int RunCommandLine(const std::vector<std::string>& args, Console& console,
                   const ProgramFiles& files, const TodayFunction& today) {
    const std::filesystem::path& settingsPath = files.settings;
    CLI::App app(
        "roomdesk-cli: the room owner's desk on the command line: log in, rankings, "
        "room administrators and their audit trail.",
        "roomdesk-cli");
    app.footer(kExitCodes);
    app.require_subcommand(1);
    app.set_version_flag("--version", ROOMDESK_VERSION);
    std::string site;
    // An option of the main app, so it has to come before the subcommand, whose own options follow
    // it.
    app.add_option("--site", site,
                   "the site's address, instead of the settings file's \"站点\" (before the "
                   "command)");

    const std::vector<std::unique_ptr<Command>> commands = AllCommands();
    // parts[i] is the subcommand of commands[i]; the run loop below relies on this shared index.
    std::vector<const CLI::App*> parts;
    for (const std::unique_ptr<Command>& command : commands) {
        CLI::App* part =
            app.add_subcommand(std::string(command->Name()), std::string(command->Summary()));
        command->AddOptions(*part);
        parts.push_back(part);
    }

    try {
        // CLI11's vector overload of parse takes the arguments in reverse order, last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help text, the version or the parse error. It returns 0 for help and
        // version, which count as done.
        const int code = app.exit(error, console.Out(), console.Err());
        return code == 0 ? kDone : kUsage;
    }

    // These checks come after parsing, so --help and --version still work when the files are
    // unusable.
    if (!files.unusable.empty()) {
        console.Err() << "roomdesk-cli: " << files.unusable << std::endl;
        return kUnreachable;
    }
    if (!SettingsFileReadable(settingsPath)) {
        console.Err() << "roomdesk-cli: cannot read the settings file " << PathText(settingsPath)
                      << ": not a regular file of at most 1 MiB that this user may read"
                      << std::endl;
        return kUnreachable;
    }
    // Built only after parsing, once --site has been filled in.
    const ShellConfig config = ConfigOf(site, files);
    SetWebSettings(config.web);
    CliContext context{console, files, config.baseAddress, config.pagesInFlight, false, Bytes()};
    context.today = today;
    // Every ranking and roster check the command finishes is kept in the history.
    HistoryRecorder history(context.room, files.history);
    context.history = &history;
    int code = kUsage;
    // Only the subcommand that was parsed tests true; if none did, the code stays kUsage.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (*parts[i]) {
            code = commands[i]->Run(context);
            break;
        }
    }
    // Flushed after any command, failed or not, before SayHistory reports on the history.
    history.Flush();
    SayHistory(context);
    return code;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, Console& console, const ProgramFiles& files,
           const TodayFunction& today) {
    const int code = RunCommandLine(args, console, files, today);
    // Records that never reached standard output (closed, a full disk) are no success. A command
    // that failed has said why already and wrote nothing there.
    if (code != kDone || console.Out().flush()) return code;
    console.Err() << "roomdesk-cli: cannot write to standard output" << std::endl;
    return kOutputLost;
}

}  // namespace roomdesk::cli
