#include "cli/admin_commands.h"

#include <memory>
#include <optional>
#include <vector>

#include "admin/admin_removal.h"
#include "admin/grant_admin.h"
#include "admin/roster_check.h"
#include "audit/audit_log.h"
#include "cli/terminal_text.h"
#include "form/main_window_layout.h"
#include "text/encoding.h"
#include "web/logged_out.h"

namespace roomdesk::cli {

namespace {

// How much of a reply that no rule knows is shown.
constexpr int kShownReplyBytes = 100;

// Nothing when the owner confirmed `question` (or gave --yes); otherwise the exit code.
std::optional<int> Unconfirmed(Console& console, bool yes, const std::string& question) {
    if (yes) return std::nullopt;
    if (!console.InIsTerminal()) {
        console.Err() << "roomdesk-cli: not confirmed; give --yes when standard input is not a "
                         "terminal"
                      << std::endl;
        return kUsage;
    }
    const std::optional<std::string> answer = console.ReadLine(question + " [y/N] ");
    if (answer && (*answer == "y" || *answer == "Y" || *answer == "yes")) return std::nullopt;
    console.Err() << "Nothing was changed." << std::endl;
    return kRefused;
}

// Runs `flow` on `window` with a recorder that writes each attempt to the audit trail, from the
// command line, and keeps it; gives the attempt.
template <class Flow>
std::optional<AdminAttempt> RecordedFlow(CliContext& context, Flow flow) {
    AuditLog audit(context.files.audit, [&console = context.console](const std::string& why) {
        console.Err() << why << std::endl;
    });
    std::optional<AdminAttempt> outcome;
    flow([&](const AdminAttempt& attempt) {
        outcome = attempt;
        outcome->from = kCommandLineSource;
        audit.Append(*outcome);
    });
    KeepSession(context);
    return outcome;
}

// Puts `cells` into `list` as its one row, selected, and gives the choice the window's flow
// takes from it, as from the owner's right-click.
RowChoice Choose(ListStore& list, ListView::Row cells, int keyColumn) {
    list.SetRows({std::move(cells)});
    list.Select(0);
    return ChoiceOf(list, keyColumn);
}

}  // namespace

int RunAdmins(CliContext& context, RecordFormat format) {
    if (!ResumeSession(context)) return kLoggedOut;
    const std::unique_ptr<HeadlessWindow> window = SiteWindow(context.console);
    CheckRoster(*window, context.baseAddress, context.pagesInFlight);
    KeepSession(context);
    if (window->Status(kRosterStatus).GetText() == Utf8ToAnsi(kRosterLoggedOutText)) {
        SayLoggedOut(context.console);
        return kLoggedOut;
    }

    const bool checked = window->Status(kRosterStatus).GetText() == Utf8ToAnsi(kRosterCheckedText);
    std::vector<Record> records;
    for (const ListView::Row& row : window->List(kRosterList).Rows()) {
        Record record;
        for (std::size_t column = 0; column < std::size(kRosterColumns); ++column) {
            record[kRosterColumns[column]] = AnsiToUtf8(row[column]);
        }
        records.push_back(std::move(record));
    }
    // A check that read nothing before it failed has no roster to show.
    if (checked || !records.empty()) {
        WriteRecords(context.console.Out(), format, kRosterColumns, records);
    }
    if (checked) return kDone;
    SayOnError(context.console, window->Status(kRosterStatus).GetText());
    return kUnreachable;
}

int RunGrant(CliContext& context, const std::string& nickname, bool yes) {
    if (!ResumeSession(context)) return kLoggedOut;
    if (const auto refused = Unconfirmed(context.console, yes,
                                         "Make " + nickname + " an administrator of the room?")) {
        return *refused;
    }
    const std::unique_ptr<HeadlessWindow> window = SiteWindow(context.console);
    // The grant reads its viewer from the row selected in a shown ranking.
    const RowChoice choice = Choose(window->List(GrantItemOf(GrantPeriod::kDay).page.shownList),
                                    {Text(), Utf8ToAnsi(nickname), Text()}, kNicknameColumn);
    const std::optional<AdminAttempt> attempt =
        RecordedFlow(context, [&](const AdminRecorder& record) {
            GrantAdmin(*window, context.baseAddress, GrantPeriod::kDay, choice, record);
        });
    if (!attempt) return kRefused;
    if (attempt->loggedOut) {
        SayLoggedOut(context.console);
        return kLoggedOut;
    }
    if (attempt->failed) return kUnreachable;
    if (attempt->verdict->empty()) return kDone;
    if (attempt->message.empty()) {
        context.console.Err() << "roomdesk-cli: the site's reply matches no known answer: "
                              << EscapeControls(SingleLine(
                                     AnsiToUtf8(LeftText(*attempt->verdict, kShownReplyBytes))))
                              << std::endl;
    }
    return kRefused;
}

int RunRemove(CliContext& context, const std::string& uid, bool yes) {
    if (!ResumeSession(context)) return kLoggedOut;
    if (const auto refused =
            Unconfirmed(context.console, yes, "Remove the administrator with uid " + uid + "?")) {
        return *refused;
    }
    const std::unique_ptr<HeadlessWindow> window = SiteWindow(context.console);
    const RowChoice choice =
        Choose(window->List(kRosterList), {Utf8ToAnsi(uid), Text(), Text()}, kUidColumn);
    const std::optional<AdminAttempt> attempt =
        RecordedFlow(context, [&](const AdminRecorder& record) {
            RemoveAdmin(*window, context.baseAddress, choice, record);
        });
    if (!attempt) return kRefused;
    if (attempt->loggedOut) {
        SayLoggedOut(context.console);
        return kLoggedOut;
    }
    if (attempt->failed) return kUnreachable;
    return kDone;
}

}  // namespace roomdesk::cli
