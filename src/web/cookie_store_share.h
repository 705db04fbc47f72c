// For the web code alone: the libcurl handle behind the process-wide cookie store, which
// web_session.h keeps out of sight so that no header outside src/web includes libcurl.
#pragma once

#include <curl/curl.h>

namespace roomdesk {

// The share handle that holds the process-wide cookie store (and the DNS
// cache); null when it could not be set up. Attach it to an easy handle and
// switch the easy handle's cookie engine on to use the store.
CURLSH* CookieStoreShare();

}  // namespace roomdesk
