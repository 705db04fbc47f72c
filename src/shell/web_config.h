// The web settings that the settings file may name: the time-outs and the proxy.
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

#include "web/web_session.h"

namespace roomdesk {

// Bounds of the time-outs, in seconds: a value below is raised to the lower bound, one above
// lowered to the upper; a missing or unreadable value keeps the default (5 s to connect, 20 s
// for a whole exchange). Connecting is never given longer than the whole exchange.
inline constexpr int kMinTimeoutSeconds = 1;
inline constexpr int kMaxConnectTimeoutSeconds = 60;
inline constexpr int kMaxTotalTimeoutSeconds = 300;

// The web settings of `connect` and `total` (whole seconds, as the keys "连接超时" and "总超时"
// hold them) and `proxy` (key "代理": an address such as "http://10.0.0.1:3128", "direct" for
// none; empty for the system's), over the defaults of WebSettings.
WebSettings WebSettingsOf(std::string_view connect, std::string_view total, std::string_view proxy);

// The web settings that the settings file at `path` names, in its section "设置".
WebSettings WebSettingsFrom(const std::filesystem::path& path);

}  // namespace roomdesk
