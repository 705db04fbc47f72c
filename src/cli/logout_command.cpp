/*
 * Carries out logout by deleting the cookie jar through ForgetSession and telling the outcome on
 * standard error.
 */
#include "cli/logout_command.h"

#include "cli/cookie_jar.h"
#include "settings/program_files.h"

namespace roomdesk::cli {

void LogoutCommand::AddOptions(CLI::App&) {}

int LogoutCommand::Run(CliContext& context) {
    switch (ForgetSession(context.files)) {
        case JarForget::kForgotten:
            context.console.Err() << "Logged out." << std::endl;
            return kDone;
        case JarForget::kNone:
            context.console.Err() << "No session was kept." << std::endl;
            return kDone;
        case JarForget::kFailed:
            break;
    }
    // Reached only from kFailed, or from a value no case names; the jar stays, so the session does
    // too.
    context.console.Err() << "roomdesk-cli: cannot delete the session "
                          << PathText(context.files.cookieJar) << "; still logged in" << std::endl;
    return kUnreachable;
}

}  // namespace roomdesk::cli
