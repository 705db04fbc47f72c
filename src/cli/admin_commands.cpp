/*
 * Implements the admins, grant and remove commands. Each one first resumes the saved session
 * through ResumeOrEnd, which may end the command with its code. Grant and remove ask for
 * confirmation, then run the shared flow inside RecordedFlow. RecordedFlow logs each attempt sent
 * to the audit trail, shows the attempt's message and keeps the session. Unanswered then turns a
 * logged-out or failed exchange into its exit code. Admins publishes the roster check to the room
 * before writing it.
 */
#include "cli/admin_commands.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <vector>

#include "admin/admin_removal.h"
#include "admin/grant_admin.h"
#include "admin/roster_check.h"
#include "audit/audit_log.h"
#include "cli/terminal_text.h"
#include "text/encoding.h"

namespace roomdesk::cli {

namespace {

// How much of a reply that no rule knows is shown.
constexpr int kShownReplyBytes = 100;

// Runs `flow` with a recorder that writes each attempt to the audit trail, then tells the owner
// the attempt's message as the window's message box would, and gives the attempt.
template <class Flow>
AdminAttempt RecordedFlow(CliContext& context, Flow flow) {
    // The log exists only for this call. Its reporter sends the reason for a failed write to the
    // console's standard error, not to std::cerr.
    AuditLog audit(context.files.audit, [&console = context.console](const std::string& why) {
        console.Err() << why << std::endl;
    });
    // The recorder refers to the local log, so it is valid only while the flow runs.
    AdminAttempt attempt = flow([&audit](const AdminAttempt& sent) { audit.Append(sent); });
    if (!attempt.message.empty()) SayOnError(context.console, attempt.message);
    // The session is kept after the message, whatever the attempt's end.
    KeepSession(context);
    return attempt;
}

// The exit code of an attempt that ended without the site's verdict; nothing when it has one.
std::optional<int> Unanswered(Console& console, const AdminAttempt& attempt) {
    // Only kLoggedOut and kFailed lack the site's verdict. Any other end gives nullopt, and the
    // caller then reads the end itself.
    if (attempt.end == AdminEnd::kLoggedOut) {
        SayLoggedOut(console);
        return kLoggedOut;
    }
    if (attempt.end == AdminEnd::kFailed) return kUnreachable;
    return std::nullopt;
}

}  // namespace

void AdminsCommand::AddOptions(CLI::App& command) { format_.AddTo(command); }

int AdminsCommand::Run(CliContext& context) {
    if (const auto end = ResumeOrEnd(context)) return *end;
    const RosterOutcome outcome = CheckRoster(context.baseAddress, context.pagesInFlight);
    // Published whatever the check's end, the logged-out case included, before the session is
    // kept.
    context.room.Publish(outcome);
    KeepSession(context);
    if (outcome.end == RosterEnd::kLoggedOut) {
        SayLoggedOut(context.console);
        return kLoggedOut;
    }

    const bool checked = outcome.end == RosterEnd::kComplete;
    std::vector<Record> records;
    for (const ListView::Row& row : outcome.rows) {
        Record record;
        // Each row's cells are taken by index in the order of kRosterColumns and converted to
        // UTF-8.
        for (std::size_t column = 0; column < std::size(kRosterColumns); ++column) {
            record[kRosterColumns[column]] = AnsiToUtf8(row[column]);
        }
        records.push_back(std::move(record));
    }
    // A check that read nothing before it failed has no roster to show.
    if (checked || !records.empty()) {
        WriteRecords(context.console.Out(), format_.Format(), kRosterColumns, records);
    }
    if (checked) return kDone;
    SayOnError(context.console, RosterEndText(outcome));
    return kUnreachable;
}

void GrantCommand::AddOptions(CLI::App& command) {
    command.add_option("nickname", nickname_, "the viewer's nickname")->required();
    confirm_.AddTo(command);
}

int GrantCommand::Run(CliContext& context) {
    if (const auto end = ResumeOrEnd(context)) return *end;
    if (const auto refused = confirm_.Unconfirmed(
            context.console, "Make " + nickname_ + " an administrator of the room?")) {
        return *refused;
    }
    const AdminAttempt attempt = RecordedFlow(context, [&](const AdminRecorder& record) {
        // The UTF-8 nickname goes through Utf8ToAnsi, the counterpart of the AnsiToUtf8 applied to
        // what comes back.
        return GrantAdminTo(context.baseAddress, kCommandLineSource, Utf8ToAnsi(nickname_), record);
    });
    if (const auto code = Unanswered(context.console, attempt)) return *code;
    if (attempt.end == AdminEnd::kGranted) return kDone;
    // Only an unknown reply is shown: cut to kShownReplyBytes by LeftText, put on one line, with
    // its control characters escaped. A missing verdict shows as empty text.
    if (attempt.end == AdminEnd::kUnknownReply) {
        context.console.Err() << "roomdesk-cli: the site's reply matches no known answer: "
                              << EscapeControls(SingleLine(AnsiToUtf8(
                                     LeftText(attempt.verdict.value_or(Text()), kShownReplyBytes))))
                              << std::endl;
    }
    // Any other answered end, a refusal or an unknown reply, gives kRefused.
    return kRefused;
}

void RemoveCommand::AddOptions(CLI::App& command) {
    // A CLI11 validator accepts by returning an empty string. An empty uid is therefore refused at
    // parse time, and Run never sees one.
    command.add_option("uid", uid_, "the administrator's uid (see admins)")
        ->required()
        ->check([](const std::string& uid) { return uid.empty() ? "the uid is empty" : ""; });
    confirm_.AddTo(command);
}

int RemoveCommand::Run(CliContext& context) {
    if (const auto end = ResumeOrEnd(context)) return *end;
    if (const auto refused = confirm_.Unconfirmed(
            context.console, "Remove the administrator with uid " + uid_ + "?")) {
        return *refused;
    }
    const AdminAttempt attempt = RecordedFlow(context, [&](const AdminRecorder& record) {
        return RemoveAdminUid(context.baseAddress, kCommandLineSource, Utf8ToAnsi(uid_), record);
    });
    if (const auto code = Unanswered(context.console, attempt)) return *code;
    // Once the site has answered, every verdict gives kDone.
    return kDone;
}

}  // namespace roomdesk::cli
