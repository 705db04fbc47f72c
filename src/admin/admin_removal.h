// Removing the administrator selected in the roster list, kRosterList.
#pragma once

#include <string_view>

#include "admin/admin_attempt.h"
#include "admin/row_choice.h"
#include "form/main_window_layout.h"
#include "toolkit/window.h"

namespace roomdesk {

// The roster's column that holds the administrator's uid.
inline constexpr int kUidColumn = kRosterUidColumn;

// Asks the site to remove the administrator whose uid is `uid` (system code page, not empty). The
// uid goes into the query percent-encoded from its UTF-8 form; letters, digits, '-' and '.' stay
// as they are, which changes nothing for the site since a URL never needs them escaped. The
// attempt ends kRemoved once the site has answered, whatever its reply says, with the message
// "打入冷宫成功！请重新检查后宫！"; otherwise as failed, with why, or logged out, with
// "登录已失效，请重新登录". The attempt, from `source`, goes to `record` before it is given back.
// Shows nothing itself; runs on any thread.
AdminAttempt RemoveAdminUid(std::string_view baseAddress, std::string_view source, const Text& uid,
                            const AdminRecorder& record = {});

// Asks the site to remove the administrator of `choice` (the roster row that the owner
// right-clicked and its uid, taken when the popup menu opened) and tells the owner in a message
// box: "打入冷宫成功！请重新检查后宫！" once the site has answered, whatever its reply says, or why
// the exchange failed; the site's logged-out answer (web/logged_out.h) is no answer to the
// removal, and the owner is told "登录已失效，请重新登录" (RemoveAdminUid). With no row chosen, or
// a row without a uid, nothing is sent and the owner is asked to choose an administrator; when the
// row no longer holds that uid (a check rewrote the roster while the menu was open), nothing is
// sent and the owner is asked to choose again. The roster is left as it is: the removed
// administrator stays listed until the next check. Runs on the window's thread and returns when the
// message box is closed. A request that went out is handed to `record` (from kRosterSource) before
// the message box opens.
void RemoveAdmin(Window& window, std::string_view baseAddress, const RowChoice& choice,
                 const AdminRecorder& record = {});

}  // namespace roomdesk
