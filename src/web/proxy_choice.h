// Which proxy a request goes through when its caller names none: the one the settings file
// names, or else the user's system proxy, as the platform's own HTTP clients would use it.
#pragma once

#include <optional>
#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

// The setting's value that means a direct connection, whatever the system says.
inline constexpr std::string_view kDirectProxy = "direct";

struct ProxyRoute {
    // Leave the choice to libcurl, which reads http_proxy, https_proxy, all_proxy and no_proxy
    // from the environment (in either letter case, but http_proxy in lower case only).
    bool fromEnvironment = false;
    Text proxy;    // otherwise: the proxy, empty for a direct connection
    Text noProxy;  // hosts and domains reached directly, comma separated
};

// The route of a request to `url`: `configured` (the setting) when present and not empty, a
// direct connection when it is kDirectProxy in any letter case; otherwise on Windows the user's
// proxy settings (those of the Internet Options; automatic configuration scripts aside), elsewhere
// the environment.
ProxyRoute ProxyRouteFor(std::string_view url, const std::optional<Text>& configured);

// The proxy for a URL of the given scheme in a Windows proxy server list: "host:port" for every
// scheme, or "http=host:port;https=host:port;..." per scheme (an https URL without an entry of
// its own goes direct); empty for none.
Text ProxyFromServerList(std::string_view serverList, bool https);

// A Windows proxy bypass list ("<local>;*.corp.test;intranet") as libcurl's no-proxy list:
// "*." and "." prefixes become domain suffixes, "<local>" the loopback names; entries with
// wildcards elsewhere are left out, as libcurl cannot match them.
Text NoProxyFromBypassList(std::string_view bypassList);

}  // namespace roomdesk
