// roomdesk-cli audit: every grant and removal attempted, from the window and the command line.
#pragma once

#include "cli/command.h"

namespace roomdesk::cli {

class AuditCommand final : public Command {
public:
    AuditCommand();
    void AddOptions(CLI::App& command) override;
    // Writes the audit trail's entries in the format asked for. Lines that cannot be read are
    // left out and counted on standard error, the rest shown all the same. kDone; kUnreachable
    // when the file cannot be read.
    int Run(CliContext& context) override;

private:
    FormatOption format_;
};

}  // namespace roomdesk::cli
