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

// Where a removal comes from: the roster list, kRosterList.
inline constexpr std::string_view kRosterSource = "roster";

// One request to the site to grant or to remove the administrator role. Texts are in the
// system code page.
struct AdminAttempt {
    // An attempt that has not ended yet.
    AdminAttempt(AdminAction action, std::string_view from, Text subject)
        : action(action), from(from), subject(std::move(subject)) {}

    AdminAction action;
    // Where the owner chose it: the period of the ranking ("day", "week", "month", "quarter") or
    // kRosterSource.
    std::string_view from;
    Text subject;         // the nickname granted, or the uid removed
    bool failed = false;  // no usable answer came (FailureMessage says why)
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
    // This attempt, ended by the site's `reply`, with `shown` shown to the owner.
    AdminAttempt Answered(Text reply, Text shown) const;
};

// Called once for every attempt that reached the site or failed on the way, before its message
// is shown. An empty recorder records nothing.
using AdminRecorder = std::function<void(const AdminAttempt&)>;

// Hands `attempt` to `record`, then shows its message (if any) in a message box.
void RecordAndShow(Window& window, const AdminRecorder& record, const AdminAttempt& attempt);

}  // namespace roomdesk
