// The section and key names of the settings file, in the system code page, as the file stores
// them.
#pragma once

#include "text/encoding.h"

namespace roomdesk {

inline const Text kSettingsSection = Utf8ToAnsi("设置");
inline const Text kAccountKey = Utf8ToAnsi("帐号");
inline const Text kPasswordKey = Utf8ToAnsi("密码");
// The refresh interval in minutes, or -1; written at close, never read.
inline const Text kIntervalKey = Utf8ToAnsi("定时");
// The period refreshed by the timer (1 to 4), or -1; written at close, never read.
inline const Text kPeriodKey = Utf8ToAnsi("排名");
// The site's base address, e.g. "http://127.0.0.1:8080".
inline const Text kSiteKey = Utf8ToAnsi("站点");
// How many pages of an update or a roster check are read at once (1: one after another).
inline const Text kPagesInFlightKey = Utf8ToAnsi("并发");

// Seconds allowed to connect to the site, and for one whole exchange with it (see WebSettingsOf).
inline const Text kConnectTimeoutKey = Utf8ToAnsi("连接超时");
inline const Text kTotalTimeoutKey = Utf8ToAnsi("总超时");
// The proxy of every request, overriding the system's; "direct" for none.
inline const Text kProxyKey = Utf8ToAnsi("代理");

}  // namespace roomdesk
