// Reading one cookie of the process-wide store, as the site set it, whichever response that was.
#pragma once

#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

// The value of the cookie named exactly `name` (letter case counts) that the store would send
// with a request to `url`: its domain is the URL's host (or, for a domain cookie, a domain the
// host lies in) and its path a prefix of the URL's path, and a
// cookie for https only not sent over http; of several, the one with the longest
// path. The empty text when there is none.
Text StoreCookie(std::string_view url, std::string_view name);

// The same over `lines`, the store's cookies in the format ExportCookieStore writes.
Text CookieIn(std::string_view lines, std::string_view url, std::string_view name);

}  // namespace roomdesk
