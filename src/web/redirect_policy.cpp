/*
 * Judges whether a redirect hop may be followed, and turns a Location into an absolute URL, both
 * with libcurl's URL parser. OriginOf reduces each URL to a lower-cased scheme, host and port,
 * filling in the port from the scheme, so JudgeRedirect compares like with like. ResolveLocation
 * reads the Location against the URL of the hop that gave it.
 */
#include "web/redirect_policy.h"

#include <curl/curl.h>

#include <memory>

namespace roomdesk {

namespace {

// Lets a unique_ptr own a CURLU handle, so that each return path frees it.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// One part of a parsed URL, lower-cased; empty when it is missing.
Text Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    // A part that cannot be read gives empty text.
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
    Text text = ToLower(value);
    curl_free(value);
    return text;
}

struct Origin {
    Text scheme, host, port;
    bool operator==(const Origin&) const = default;
};

// The origin of an absolute URL; empty parts when it cannot be read.
Origin OriginOf(std::string_view url) {
    UrlHandle handle(curl_url());
    const Text text(url);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    return {Part(handle.get(), CURLUPART_SCHEME), Part(handle.get(), CURLUPART_HOST),
            Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

}  // namespace

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RedirectVerdict JudgeRedirect(std::string_view from, std::string_view to, HttpMethod method,
                              bool hasBody) {
    const Origin source = OriginOf(from);
    const Origin target = OriginOf(to);
    // Checked first, whatever the method: a hop from https to any other scheme, or to a URL that
    // cannot be read (empty scheme), is refused.
    if (source.scheme == "https" && target.scheme != "https") return RedirectVerdict::kDownToHttp;
    const bool carriesForm = method == kPost || (method == kHead && hasBody);
    if (carriesForm && (target.host.empty() || !(source == target))) {
        return RedirectVerdict::kOtherOrigin;
    }
    return RedirectVerdict::kFollow;
}

Text ResolveLocation(std::string_view base, std::string_view location) {
    UrlHandle handle(curl_url());
    const Text baseText(base);
    const Text locationText(location);
    // The base is set first, so a relative Location resolves against it.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, baseText.c_str(), 0) != CURLUE_OK ||
        // As libcurl reads a Location it follows: spaces allowed, what a URL may not hold escaped.
        curl_url_set(handle.get(), CURLUPART_URL, locationText.c_str(),
                     CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
        return {};
    }
    char* resolved = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK) return {};
    Text text(resolved);
    curl_free(resolved);
    return text;
}

}  // namespace roomdesk
