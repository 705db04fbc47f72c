// What the web requests of the process share: the libcurl set-up, the one
// cookie store, the time-outs and limits, and the switch that ends every
// transfer at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

struct WebSettings {
    // Time allowed to set up the connection, and for the whole exchange of one
    // request (redirects included). Short, so that a window waiting for an
    // unreachable site comes back within seconds.
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{20000};
    // A response body over this many bytes is dropped and the request fails.
    std::size_t maxBodyBytes = std::size_t{64} << 20;
    // Keep connections open for later requests of the same thread.
    bool reuseConnections = true;
    // The proxy the settings file names ("direct" for none); absent: the system's (see
    // ProxyRouteFor).
    std::optional<Text> proxy;
};

// Sets up libcurl and the cookie store. Runs once; main() calls it before any
// thread is started, and the first request calls it if main() did not.
void InitWeb();

WebSettings CurrentWebSettings();
// Applies to the requests that start afterwards.
void SetWebSettings(const WebSettings& settings);

// Forgets every cookie of the process-wide store.
void ClearCookieStore();

// Every cookie of the process-wide store, session cookies included, one line each in the
// Netscape cookie-file format that curl and browsers read ("#HttpOnly_" before the domain of an
// HTTP-only cookie), each line ending in LF; the empty text when the store is empty.
Text ExportCookieStore();
// Adds the cookies of `lines`, in the format ExportCookieStore writes, to the store, each
// replacing a cookie of the same name, domain and path. Lines that are empty or comments are
// skipped, and so is any line the store cannot read.
void ImportCookieStore(std::string_view lines);

// Ends every running transfer within a fraction of a second and makes every
// later request fail at once, until AllowTransfers(). The window calls it at
// close so that workers waiting for the site end quickly.
void AbortAllTransfers();
void AllowTransfers();
bool TransfersAborted();

}  // namespace roomdesk
