// roomdesk-cli logout: forgets the session kept in the cookie jar.
#pragma once

#include "cli/command.h"

namespace roomdesk::cli {

class LogoutCommand final : public Command {
public:
    LogoutCommand() : Command("logout", "forget the kept session") {}
    void AddOptions(CLI::App& command) override;
    // Deletes the cookie jar. kDone when it is gone (or there was none); kUnreachable when it
    // could not be deleted, the session kept.
    int Run(CliContext& context) override;
};

}  // namespace roomdesk::cli
