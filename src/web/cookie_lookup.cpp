/*
 * Finds the value the cookie store would send for one name and URL by scanning Netscape cookie
 * lines. A line is kept only when it has seven tab-separated fields, carries the exact name, and
 * its domain, path, secure flag and expiry all fit the URL. Among the kept lines, the one with the
 * longest path wins. StoreCookie runs the same scan over the text ExportCookieStore gives.
 */
#include "web/cookie_lookup.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "web/url_parts.h"
#include "web/web_session.h"

namespace roomdesk {

namespace {

// The fields of one line of a Netscape cookie file.
enum Field { kDomain, kTailMatch, kPath, kSecure, kExpires, kName, kValue, kFieldCount };

bool DomainMatches(std::string_view domain, bool tailMatch, std::string_view host) {
    // The 10-character "#HttpOnly_" prefix is cut so that the rest is matched as a plain domain.
    if (domain.starts_with("#HttpOnly_")) domain.remove_prefix(10);
    // A leading dot makes a domain cookie even when the tail-match field says FALSE.
    if (domain.starts_with('.')) {
        domain.remove_prefix(1);
        tailMatch = true;
    }
    const Text lowered = ToLower(domain);
    if (lowered == host) return true;
    return tailMatch && host.size() > lowered.size() && host.ends_with(lowered) &&
           host[host.size() - lowered.size() - 1] == '.';
}

bool PathMatches(std::string_view cookiePath, std::string_view path) {
    // Cookie path "/a" matches "/a" and "/a/b" but not "/ab"; "/a/" matches "/a/b".
    if (!path.starts_with(cookiePath)) return false;
    return path.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           path[cookiePath.size()] == '/';
}

// Whether a cookie's expiry (seconds since 1970; 0 for one that lasts the session) has passed.
bool Expired(const Text& expires) {
    // strtoll gives 0 for text it cannot read, so such a cookie counts as a session cookie and
    // never expires.
    const long long when = std::strtoll(expires.c_str(), nullptr, 10);
    return when > 0 && when <= static_cast<long long>(std::time(nullptr));
}

}  // namespace

Text CookieIn(std::string_view lines, std::string_view url, std::string_view name) {
    const Text host = UrlHost(url);
    Text path = UrlPath(url);
    // "/x?y" becomes "/x", so the query never takes part in path matching.
    path = path.substr(0, path.find('?'));
    const bool secure = IsHttpsUrl(url);
    Text value;
    std::size_t longest = 0;
    bool found = false;
    for (Text line : SplitText(lines, "\n")) {
        if (line.ends_with('\r')) line.pop_back();
        const std::vector<Text> fields = SplitText(line, "\t");
        // Blank lines, comment lines and other names fail here.
        if (fields.size() != kFieldCount || fields[kName] != name) continue;
        if (!DomainMatches(fields[kDomain], fields[kTailMatch] == "TRUE", host) ||
            !PathMatches(fields[kPath], path) || (fields[kSecure] == "TRUE" && !secure) ||
            Expired(fields[kExpires])) {
            continue;
        }
        // Only a strictly shorter path is skipped, so of two equal lengths the later line wins.
        if (found && fields[kPath].size() < longest) continue;
        found = true;
        longest = fields[kPath].size();
        value = fields[kValue];
    }
    return value;
}

Text StoreCookie(std::string_view url, std::string_view name) {
    return CookieIn(ExportCookieStore(), url, name);
}

}  // namespace roomdesk
