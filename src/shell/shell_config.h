// What the application shell is started with: where the settings file is and where the site is.
#pragma once

#include <filesystem>
#include <string_view>

#include "pager/pager.h"
#include "text/text_ops.h"

namespace roomdesk {

// The site's address when the settings file names none: the stand-in site run by hand on its
// usual port.
inline constexpr std::string_view kDefaultSiteAddress = "http://127.0.0.1:8650";

struct ShellConfig {
    std::filesystem::path settingsPath;
    Text baseAddress;                           // without a trailing "/"
    int pagesInFlight = kDefaultPagesInFlight;  // pages of an update or a check asked for at once
};

// The settings file of this process (SettingsPath()), the site address it names, or
// kDefaultSiteAddress, and the pages in flight it names (key "并发"), or 4.
ShellConfig DefaultShellConfig();

}  // namespace roomdesk
