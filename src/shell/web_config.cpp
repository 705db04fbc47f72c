#include "shell/web_config.h"

#include <algorithm>

#include "settings/settings_file.h"
#include "settings/settings_keys.h"

namespace roomdesk {

namespace {

// Whole seconds from the text, within [kMinTimeoutSeconds, most]; `fallback` for a text that
// is not a number.
std::chrono::milliseconds Seconds(std::string_view text, std::chrono::milliseconds fallback,
                                  int most) {
    const std::size_t first = text.find_first_not_of(" \t");
    const Text trimmed = first == std::string_view::npos
                             ? Text()
                             : Text(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789") != Text::npos) {
        return fallback;
    }
    const int seconds = trimmed.size() > 6 ? most : std::stoi(trimmed);
    return std::chrono::seconds(std::clamp(seconds, kMinTimeoutSeconds, most));
}

}  // namespace

WebSettings WebSettingsOf(std::string_view connect, std::string_view total,
                          std::string_view proxy) {
    WebSettings settings;
    settings.connectTimeout = Seconds(connect, settings.connectTimeout, kMaxConnectTimeoutSeconds);
    settings.totalTimeout = Seconds(total, settings.totalTimeout, kMaxTotalTimeoutSeconds);
    settings.connectTimeout = std::min(settings.connectTimeout, settings.totalTimeout);
    const Text proxyText = TrimText(proxy);
    if (!proxyText.empty()) settings.proxy = proxyText;
    return settings;
}

WebSettings WebSettingsFrom(const std::filesystem::path& path) {
    return WebSettingsOf(ReadSetting(path, kSettingsSection, kConnectTimeoutKey),
                         ReadSetting(path, kSettingsSection, kTotalTimeoutKey),
                         ReadSetting(path, kSettingsSection, kProxyKey));
}

}  // namespace roomdesk
