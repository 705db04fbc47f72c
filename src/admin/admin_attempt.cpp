#include "admin/admin_attempt.h"

#include <utility>

#include "text/encoding.h"
#include "web/failure_message.h"
#include "web/logged_out.h"

namespace roomdesk {

AdminAttempt AdminAttempt::Failed(const WebResponse& response) const {
    AdminAttempt ended = *this;
    ended.failed = true;
    ended.loggedOut = false;
    ended.verdict.reset();
    ended.message = FailureMessage(response);
    return ended;
}

AdminAttempt AdminAttempt::LoggedOut() const {
    AdminAttempt ended = *this;
    ended.failed = true;
    ended.loggedOut = true;
    ended.verdict.reset();
    ended.message = Utf8ToAnsi(kLoginExpiredText);
    return ended;
}

AdminAttempt AdminAttempt::Answered(Text reply, Text shown) const {
    AdminAttempt ended = *this;
    ended.failed = false;
    ended.verdict = std::move(reply);
    ended.message = std::move(shown);
    return ended;
}

void RecordAndShow(Window& window, const AdminRecorder& record, const AdminAttempt& attempt) {
    if (record) record(attempt);
    if (!attempt.message.empty()) window.ShowMessage(attempt.message);
}

}  // namespace roomdesk
