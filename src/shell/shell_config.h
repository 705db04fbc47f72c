// What the application shell is started with: where the program's files are and where the site is.
#pragma once

#include <string_view>

#include "pager/pager.h"
#include "settings/program_files.h"
#include "text/text_ops.h"

namespace roomdesk {

// The site's address when the settings file names none: the stand-in site run by hand on its
// usual port.
inline constexpr std::string_view kDefaultSiteAddress = "http://127.0.0.1:8650";

struct ShellConfig {
    ProgramFiles files;                         // the settings file and the audit trail among them
    Text baseAddress;                           // without a trailing "/"
    int pagesInFlight = kDefaultPagesInFlight;  // pages of an update or a check asked for at once
};

// The program's files of this process (ChooseProgramFiles()), the site address its settings name,
// or kDefaultSiteAddress, and the pages in flight it names (key "并发"), or 4.
ShellConfig DefaultShellConfig();

}  // namespace roomdesk
