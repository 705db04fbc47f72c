/*
 * Removes an administrator with a single GET whose query carries the uid. The attempt is checked
 * for the logged-out answer before any other exchange failure, and is recorded before it is
 * returned. RemoveAdmin first checks that a row was chosen and that the roster still holds it,
 * then shows the outcome.
 */
#include "admin/admin_removal.h"

#include "form/main_window_layout.h"
#include "text/encoding.h"
#include "web/failure_message.h"
#include "web/logged_out.h"
#include "web/web_request.h"

namespace roomdesk {

namespace {

constexpr std::string_view kRemovePath = "/room/my/del_admin?del_uid=";
constexpr std::string_view kRemoved = "打入冷宫成功！请重新检查后宫！";
constexpr std::string_view kChooseFirst = "请先选择要打入冷宫的房管";
constexpr std::string_view kRosterChanged = "后宫名单已经更新，请重新选择要打入冷宫的房管";

}  // namespace

AdminAttempt RemoveAdminUid(std::string_view baseAddress, std::string_view source, const Text& uid,
                            const AdminRecorder& record) {
    const AdminAttempt attempt(AdminAction::kRemove, source, uid);
    const WebResponse response =
        WebRequest(Text(baseAddress) + Text(kRemovePath) + UrlEncode(uid, true, true));
    // This test comes before ExchangeFailed, so a logged-out answer ends as LoggedOut, whatever
    // ExchangeFailed would say of it.
    if (LoggedOutAnswer(response)) return Recorded(record, attempt.LoggedOut());
    if (ExchangeFailed(response)) return Recorded(record, attempt.Failed(response));
    return Recorded(record,
                    attempt.Answered(Utf8ToAnsi(BytesToText(response.body)), Utf8ToAnsi(kRemoved)));
}

void RemoveAdmin(Window& window, std::string_view baseAddress, const RowChoice& choice,
                 const AdminRecorder& record) {
    if (choice.key.empty()) {
        window.ShowMessage(Utf8ToAnsi(kChooseFirst));
        return;
    }
    // The choice was taken when the menu opened, and a check may have rewritten the list since
    // then, so the row is compared again before anything is sent.
    if (!StillHolds(window.List(kRosterList), kUidColumn, choice)) {
        window.ShowMessage(Utf8ToAnsi(kRosterChanged));
        return;
    }
    ShowOutcome(window, RemoveAdminUid(baseAddress, kRosterSource, choice.key, record));
}

}  // namespace roomdesk
