/*
 * Builds the ended copies of an AdminAttempt and passes them on. Failed, LoggedOut and Answered
 * each copy the pending attempt and set end, failed, loggedOut, failure, verdict and message
 * together, so only one ending's fields are filled. Recorded hands the ended copy to the optional
 * recorder before ShowOutcome shows its message.
 */
#include "admin/admin_attempt.h"

#include <utility>

#include "admin/grant_admin.h"
#include "text/encoding.h"
#include "web/failure_message.h"
#include "web/logged_out.h"

namespace roomdesk {

ExchangeFailure ExchangeFailureOf(const WebResponse& response) {
    return {response.failureKind, response.httpStatus, FailureMessage(response)};
}

AdminAttempt AdminAttempt::Failed(const WebResponse& response) const {
    // The method is const and returns a copy; every ending field is set or reset, so nothing from
    // another ending carries over.
    AdminAttempt ended = *this;
    ended.end = AdminEnd::kFailed;
    ended.failed = true;
    ended.loggedOut = false;
    ended.failure = ExchangeFailureOf(response);
    ended.verdict.reset();
    ended.message = ended.failure->message;
    return ended;
}

AdminAttempt AdminAttempt::LoggedOut() const {
    AdminAttempt ended = *this;
    ended.end = AdminEnd::kLoggedOut;
    ended.failed = true;
    ended.loggedOut = true;
    ended.failure.reset();
    ended.verdict.reset();
    ended.message = Utf8ToAnsi(kLoginExpiredText);
    return ended;
}

AdminAttempt AdminAttempt::Answered(Text reply, Text shown) const {
    AdminAttempt ended = *this;
    // Only a grant's reply goes through the reply rules; any answer to a removal counts as
    // kRemoved.
    ended.end = action == AdminAction::kGrant ? GrantEndOf(reply) : AdminEnd::kRemoved;
    ended.failed = false;
    ended.loggedOut = false;
    ended.failure.reset();
    ended.verdict = std::move(reply);
    ended.message = std::move(shown);
    return ended;
}

AdminAttempt Recorded(const AdminRecorder& record, AdminAttempt attempt) {
    if (record) record(attempt);
    return attempt;
}

void ShowOutcome(Window& window, const AdminAttempt& attempt) {
    // An empty message, as an unknown grant reply gives, opens no message box.
    if (!attempt.message.empty()) window.ShowMessage(attempt.message);
}

}  // namespace roomdesk
