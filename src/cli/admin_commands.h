// roomdesk-cli admins, grant and remove: the roster check, the grant and the removal of the
// window, with the same requests, rules and messages. Every grant and removal sent goes to the
// audit trail, from kCommandLineSource.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_context.h"
#include "cli/record_format.h"

namespace roomdesk::cli {

inline constexpr std::string_view kCommandLineSource = "command line";
// The columns of the roster: the uid, the nickname and the appointment date.
inline constexpr std::string_view kRosterColumns[] = {"uid", "nickname", "appointed"};

// Checks the roster with the saved session and writes it. kDone when every page was read;
// otherwise the administrators read so far are written (nothing when there are none), the
// reason goes to standard error and the result is kUnreachable.
int RunAdmins(CliContext& context, RecordFormat format);

// Makes the viewer `nickname` (UTF-8) an administrator of the room. Without `yes` the owner is
// asked to confirm on a terminal; without a terminal nothing is done (kUsage). kDone when the
// site granted, kRefused when it refused (or gave a reply no rule knows, which is then shown, or
// the owner did not confirm), kUnreachable when an exchange failed.
int RunGrant(CliContext& context, const std::string& nickname, bool yes);

// Removes the administrator whose uid is `uid` (UTF-8, not empty), confirmed as for a grant.
// kDone once the site answered, whatever it answered, as the window does; kUnreachable when the
// exchange failed.
int RunRemove(CliContext& context, const std::string& uid, bool yes);

}  // namespace roomdesk::cli
