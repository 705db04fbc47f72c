/*
 * Decides how a request reaches the network. A non-empty setting wins, and "direct" gives no
 * proxy. Otherwise, on Windows, the user's Internet Settings are read when ProxyEnable is set: the
 * server list gives the proxy for the URL's scheme, and the bypass list gives the hosts reached
 * directly. Elsewhere, libcurl is left to read the environment.
 */
#include "web/proxy_choice.h"

#include <vector>

#include "web/url_parts.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace roomdesk {

namespace {

#ifdef _WIN32
// A value of the user's Internet Settings, read as UTF-16 and given in UTF-8 (proxy names are
// ASCII in practice); empty when missing.
Text InternetSetting(const wchar_t* name) {
    constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    wchar_t value[2048];
    // The size is in bytes; a value too long for the buffer makes the read fail, so it reads as
    // empty.
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    Text text;
    for (const wchar_t* c = value; *c != 0; ++c) {
        // Characters beyond ASCII are dropped, not encoded.
        if (*c < 0x80) text.push_back(static_cast<char>(*c));
    }
    return text;
}

bool ProxyEnabled() {
    DWORD enabled = 0;
    DWORD size = sizeof enabled;
    return RegGetValueW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                        L"ProxyEnable", RRF_RT_REG_DWORD, nullptr, &enabled,
                        &size) == ERROR_SUCCESS &&
           enabled != 0;
}
#endif

}  // namespace

Text ProxyFromServerList(std::string_view serverList, bool https) {
    Text list = TrimText(serverList);
    // With no '=', one proxy serves every scheme and is returned as it stands.
    if (list.find('=') == Text::npos) return list;
    const Text wanted = https ? "https" : "http";
    for (const Text& entry : SplitText(list, ";")) {
        const std::size_t equals = entry.find('=');
        if (equals == Text::npos) continue;
        // "http=p1:80; https=p2:443" with https gives "p2:443"; scheme names are trimmed and
        // compared in any letter case.
        if (ToLower(TrimText(entry.substr(0, equals))) == wanted) {
            return TrimText(entry.substr(equals + 1));
        }
    }
    // Per-scheme entries without one for this scheme mean a direct connection.
    return {};
}

Text NoProxyFromBypassList(std::string_view bypassList) {
    std::vector<Text> hosts;
    for (Text entry : SplitText(bypassList, ";")) {
        entry = TrimText(entry);
        if (entry == "<local>") {
            hosts.insert(hosts.end(), {"localhost", "127.0.0.1", "::1"});
            continue;
        }
        // "*.corp.test" becomes ".corp.test"; entries with wildcards anywhere else are skipped on
        // the next line.
        if (entry.starts_with("*.")) entry.erase(0, 1);
        if (entry.empty() || entry.find('*') != Text::npos) continue;
        hosts.push_back(entry);
    }
    Text joined;
    for (const Text& host : hosts) joined += (joined.empty() ? "" : ",") + host;
    return joined;
}

ProxyRoute ProxyRouteFor(std::string_view url, const std::optional<Text>& configured) {
    if (configured && !TrimText(*configured).empty()) {
        const Text value = TrimText(*configured);
        ProxyRoute route;
        // "DIRECT" in any letter case leaves the proxy empty.
        if (ToLower(value) != kDirectProxy) route.proxy = value;
        return route;
    }
#ifdef _WIN32
    ProxyRoute route;
    if (ProxyEnabled()) {
        route.proxy = ProxyFromServerList(InternetSetting(L"ProxyServer"), IsHttpsUrl(url));
        route.noProxy = NoProxyFromBypassList(InternetSetting(L"ProxyOverride"));
    }
    // With ProxyEnable off or unreadable, the route stays empty, which means a direct connection.
    return route;
#else
    static_cast<void>(url);
    ProxyRoute route;
    route.fromEnvironment = true;
    return route;
#endif
}

}  // namespace roomdesk
