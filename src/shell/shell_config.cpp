#include "shell/shell_config.h"

#include "pager/pager.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_path.h"
#include "shell/web_config.h"

namespace roomdesk {

ShellConfig ShellConfigFrom(std::filesystem::path path) {
    Text address = SiteBaseAddress(path, kDefaultSiteAddress);
    const int inFlight = PagesInFlightOf(ReadSetting(path, kSettingsSection, kPagesInFlightKey));
    WebSettings web = WebSettingsFrom(path);
    return {std::move(path), std::move(address), inFlight, std::move(web)};
}

ShellConfig DefaultShellConfig() { return ShellConfigFrom(SettingsPath()); }

}  // namespace roomdesk
