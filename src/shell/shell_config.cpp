#include "shell/shell_config.h"

#include "pager/pager.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "shell/web_config.h"

namespace roomdesk {

ShellConfig ShellConfigFrom(ProgramFiles files) {
    const std::filesystem::path& settings = files.settings;
    Text address = SiteBaseAddress(settings, kDefaultSiteAddress);
    const int inFlight =
        PagesInFlightOf(ReadSetting(settings, kSettingsSection, kPagesInFlightKey));
    WebSettings web = WebSettingsFrom(settings);
    return {std::move(files), std::move(address), inFlight, std::move(web)};
}

ShellConfig DefaultShellConfig() { return ShellConfigFrom(ChooseProgramFiles()); }

}  // namespace roomdesk
