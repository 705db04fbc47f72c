// roomdesk-cli admins, grant and remove: the roster check, the grant and the removal of the
// window, with the same requests, rules and messages. Every grant and removal sent goes to the
// audit trail, from kCommandLineSource.
#pragma once

#include <string>
#include <string_view>

#include "cli/command.h"

namespace roomdesk::cli {

inline constexpr std::string_view kCommandLineSource = "command line";
// The columns of the roster: the uid, the nickname and the appointment date.
inline constexpr std::string_view kRosterColumns[] = {"uid", "nickname", "appointed"};

// roomdesk-cli admins: checks the roster with the saved session and writes it. kDone when every
// page was read; otherwise the administrators read so far are written (nothing when there are
// none), the reason goes to standard error and the result is kUnreachable.
class AdminsCommand final : public Command {
public:
    AdminsCommand() : Command("admins", "the room's administrators") {}
    void AddOptions(CLI::App& command) override;
    int Run(CliContext& context) override;

private:
    FormatOption format_;
};

// roomdesk-cli grant NICKNAME: makes the viewer (UTF-8) an administrator of the room. Without
// --yes the owner is asked to confirm on a terminal; without a terminal nothing is done
// (kUsage). kDone when the site granted, kRefused when it refused (or gave a reply no rule
// knows, which is then shown, or the owner did not confirm), kUnreachable when an exchange
// failed.
class GrantCommand final : public Command {
public:
    GrantCommand() : Command("grant", "make a viewer an administrator of the room") {}
    void AddOptions(CLI::App& command) override;
    int Run(CliContext& context) override;

private:
    std::string nickname_;
    ConfirmOption confirm_;
};

// roomdesk-cli remove UID: removes the administrator whose uid this is (UTF-8, not empty),
// confirmed as for a grant. kDone once the site answered, whatever it answered, as the window
// does; kUnreachable when the exchange failed.
class RemoveCommand final : public Command {
public:
    RemoveCommand() : Command("remove", "remove an administrator") {}
    void AddOptions(CLI::App& command) override;
    int Run(CliContext& context) override;

private:
    std::string uid_;
    ConfirmOption confirm_;
};

}  // namespace roomdesk::cli
