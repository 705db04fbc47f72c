#include "shell/shell_config.h"

#include "pager/pager.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_path.h"

namespace roomdesk {

ShellConfig DefaultShellConfig() {
    std::filesystem::path path = SettingsPath();
    Text address = SiteBaseAddress(path, kDefaultSiteAddress);
    const int inFlight = PagesInFlightOf(ReadSetting(path, kSettingsSection, kPagesInFlightKey));
    return {std::move(path), std::move(address), inFlight};
}

}  // namespace roomdesk
