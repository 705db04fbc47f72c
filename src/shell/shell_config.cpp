#include "shell/shell_config.h"

#include "pager/pager.h"
#include "settings/program_files.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"

namespace roomdesk {

ShellConfig DefaultShellConfig() {
    ProgramFiles files = ChooseProgramFiles();
    Text address = SiteBaseAddress(files.settings, kDefaultSiteAddress);
    const int inFlight =
        PagesInFlightOf(ReadSetting(files.settings, kSettingsSection, kPagesInFlightKey));
    return {std::move(files), std::move(address), inFlight};
}

}  // namespace roomdesk
