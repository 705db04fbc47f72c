// How the site answers a client whose login it does not know (never logged in, logged out, or a
// session the site has ended), and the one place that recognises that answer. Every flow that
// needs a session asks LoggedOutAnswer() of each response before it reads the page, so that the
// login page is never read as an empty ranking, an empty roster or a reply to a form.
//
// The site answers in one of three forms, and these are the markers looked for:
//   1. HTTP 401 or 403, whatever the body;
//   2. a redirect (301, 302, 303, 307, 308) whose Location's path is the login path
//      kLoginPathMarker (on any host, with or without a query);
//      when the redirect was followed, the page it led to is judged as in 3;
//   3. HTTP 200 with the login page: a form whose action is the login endpoint kLoginFormMarker,
//      a password field kPasswordFieldMarker, and no table cell kTableCellMarker (which every
//      gift row and administrator row has). A page of the room's own, even one with no row and
//      no pager, never holds the login form, so it is never taken for this.
#pragma once

#include <string_view>

#include "text/text_ops.h"
#include "web/web_request.h"

namespace roomdesk {

inline constexpr std::string_view kLoginPathMarker = "/member/login";
inline constexpr std::string_view kLoginFormMarker = "action=\"/member/login/ajax\"";
inline constexpr std::string_view kPasswordFieldMarker = "type=\"password\"";
inline constexpr std::string_view kTableCellMarker = "<td";

// What the owner is told when the site no longer knows the login, UTF-8.
inline constexpr std::string_view kLoginExpiredText = "登录已失效，请重新登录";

// Whether `response` is the site's answer to a client that is not logged in.
bool LoggedOutAnswer(const WebResponse& response);

}  // namespace roomdesk
