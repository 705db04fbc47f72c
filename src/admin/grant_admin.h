// Granting the administrator role to a viewer of a shown ranking: the room page's grant token,
// the grant form and the site's reply.
#pragma once

#include <string_view>

#include "admin/admin_attempt.h"
#include "admin/row_choice.h"
#include "form/main_window_layout.h"
#include "period/period_table.h"
#include "text/text_ops.h"
#include "toolkit/window.h"

namespace roomdesk {

// The grant token: the value of the cookie named exactly "ccn" (letter case counts) that the
// cookie store sends with the grant form, whichever response of the site set it (the room page,
// or a redirect on the way to it); the empty text when there is none.
Text GrantToken(std::string_view baseAddress);

// The site's reply to a grant (UTF-8 bytes) as text in the system code page, without a leading
// byte-order mark and without the white space around it: a reply of only those is empty.
Text GrantReplyText(std::string_view body);

// How the site's reply to a grant (the body read as text) ends it. The first rule that holds
// decides: an empty reply is the site's success (kGranted); then a viewer who already is an
// administrator, an unknown member, an empty account; any other reply is kUnknownReply.
AdminEnd GrantEndOf(std::string_view reply);

// The message for the site's reply to a grant (the body read as text), or the empty text when
// the reply calls for none (GrantEndOf gives kUnknownReply).
Text GrantReplyMessage(std::string_view reply);

// The column of a shown ranking that holds the viewer's nickname.
inline constexpr int kNicknameColumn = kRankNicknameColumn;

// Asks the site to make the viewer `nickname` (system code page) an administrator of the room:
// the room page is fetched for its grant token, then the grant form is posted with the nickname,
// every byte percent-encoded; an empty nickname goes out as it is, and the site's reply says
// that a viewer must be chosen. When either exchange fails, or brings the site's logged-out
// answer (web/logged_out.h), the attempt ends so and nothing else is sent: the form is not
// posted after a failed fetch. The attempt, from `source`, goes to `record` before it is given
// back; its message is what the owner is to be shown ("谢主隆恩！！！", a refusal, why the
// exchange failed, "登录已失效，请重新登录"), empty for a reply that no rule knows. Shows nothing
// itself; runs on any thread.
AdminAttempt GrantAdminTo(std::string_view baseAddress, std::string_view source,
                          const Text& nickname, const AdminRecorder& record = {});

// Asks the site to make the viewer of `choice` an administrator of the room, and tells the owner
// the outcome in a message box: the grant item of `period`'s menu. `choice` is the row of the
// period's shown list that the owner
// right-clicked and its nickname, taken when the popup menu opened. When that row no longer holds
// that viewer (an update rewrote the list while the menu was open), nothing is sent and the
// owner is asked to choose again: the grant goes to the chosen viewer or to nobody. Otherwise
// the grant goes out as GrantAdminTo sends it, from the period's name, with the chosen
// nickname (empty with no row chosen), and its message is shown. Runs on the window's thread
// and returns when the message box is closed. An attempt that was sent goes to `record` before
// the message box opens.
void GrantAdmin(Window& window, std::string_view baseAddress, const RankPeriod& period,
                const RowChoice& choice, const AdminRecorder& record = {});

}  // namespace roomdesk
