// What a grant or a removal reports when it ends, for a record of the room's administrator
// changes kept outside this folder: the flows take a recorder, and whoever starts them decides
// what it does with each attempt.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "text/text_ops.h"
#include "toolkit/window.h"
#include "web/web_request.h"

namespace roomdesk {

enum class AdminAction { kGrant, kRemove };

// How a grant or a removal ended.
enum class AdminEnd {
    kPending,  // not ended yet
    kFailed,   // no usable answer came: the exchange failed
    kLoggedOut,
    // The site's reply to a grant, by the reply rules.
    kGranted,        // the empty reply, the site's yes
    kAlreadyAdmin,   // the viewer already is an administrator
    kUnknownMember,  // the site knows no member of that nickname
    kEmptyAccount,   // no nickname was given
    kUnknownReply,   // a reply that no rule knows; the owner is shown nothing
    // The site answered a removal, whatever its reply says.
    kRemoved,
};

// How an exchange with the site failed.
struct ExchangeFailure {
    WebFailure kind = WebFailure::kNone;  // kNone when the site answered with an error status
    std::optional<int> httpStatus;        // the status of the last response, when one came
    Text message;                         // what the owner is told (FailureMessage)
};

// How `response`, a failed exchange, failed.
ExchangeFailure ExchangeFailureOf(const WebResponse& response);

// Where a removal comes from: the roster list, kRosterList.
inline constexpr std::string_view kRosterSource = "roster";

// One request to the site to grant or to remove the administrator role. Texts are in the
// system code page.
struct AdminAttempt {
    // An attempt that has not ended yet.
    AdminAttempt(AdminAction action, std::string_view from, Text subject)
        : action(action), from(from), subject(std::move(subject)) {}

    AdminAction action;
    // Where the owner chose it: the period of the ranking (its name: "day", "week", "month",
    // "quarter") or kRosterSource.
    std::string_view from;
    Text subject;  // the nickname granted, or the uid removed
    AdminEnd end = AdminEnd::kPending;
    bool failed = false;  // no usable answer came (FailureMessage says why)
    // How the exchange failed, when it did and not with the logged-out answer.
    std::optional<ExchangeFailure> failure;
    // The site answered as to a client that is not logged in (web/logged_out.h); failed too.
    bool loggedOut = false;
    // The site's reply read as text; nothing when no answer came. A grant's empty reply is the
    // site's yes.
    std::optional<Text> verdict;
    Text message;  // what the owner was shown; empty when nothing was shown

    // This attempt, ended by `response`, a failed exchange.
    AdminAttempt Failed(const WebResponse& response) const;
    // This attempt, ended by the site's logged-out answer: failed, no verdict, and the owner is
    // told kLoginExpiredText.
    AdminAttempt LoggedOut() const;
    // This attempt, ended by the site's `reply`, with `shown` shown to the owner: a grant ends as
    // the reply rules read the reply (GrantEndOf), a removal as kRemoved.
    AdminAttempt Answered(Text reply, Text shown) const;
};

// Called once for every attempt that reached the site or failed on the way, before its message
// is shown. An empty recorder records nothing.
using AdminRecorder = std::function<void(const AdminAttempt&)>;

// Hands `attempt` to `record` (when there is one) and gives it back.
AdminAttempt Recorded(const AdminRecorder& record, AdminAttempt attempt);

// Shows the attempt's message (if any) in a message box.
void ShowOutcome(Window& window, const AdminAttempt& attempt);

}  // namespace roomdesk
