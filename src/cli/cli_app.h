// roomdesk-cli: the room owner's desk on the command line, over the same core as the window.
//
//   roomdesk-cli [--site URL] login [--nickname NAME] [--password PW]
//   roomdesk-cli [--site URL] rank day|week|month|quarter [--top N | --all] [--format F]
//   roomdesk-cli [--site URL] board PERIOD [--top N | --all] [--format F]
//   roomdesk-cli history [PERIOD] [--range DATE] [--account NAME] [--top N | --all] [--format F]
//   roomdesk-cli [--site URL] admins [--format F]
//   roomdesk-cli [--site URL] grant NICKNAME [--yes]
//   roomdesk-cli [--site URL] remove UID [--yes]
//   roomdesk-cli audit [--format F]
//   roomdesk-cli logout
//
// F is table, csv or json. Data goes to standard output, messages to standard error, both in
// UTF-8. Exit codes: see ExitCode (cli_context.h). Each command is a class (command.h) listed in
// command_registry.h; this file holds the program's own options and dispatches.
#pragma once

#include <string>
#include <vector>

#include "cli/console.h"
#include "ranking/rank_period.h"
#include "settings/program_files.h"

namespace roomdesk::cli {

// Runs one command line (`args` without the program's name) with the program's `files` (the
// settings file, the cookie jar, the audit trail, the captcha picture, the history). The site's
// address is --site, else the settings file's "站点", else the stand-in site's default. An update
// asks the site for the date `today` gives. Gives the exit code.
int RunCli(const std::vector<std::string>& args, Console& console, const ProgramFiles& files,
           const TodayFunction& today = TodayLocalDate);

}  // namespace roomdesk::cli
