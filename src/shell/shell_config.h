// What the application shell is started with: where the program's files are, where the site is,
// and the web settings the settings file names.
#pragma once

#include <string_view>

#include "pager/pager.h"
#include "settings/program_files.h"
#include "text/text_ops.h"
#include "web/web_session.h"

namespace roomdesk {

// The site's address when the settings file names none: the stand-in site run by hand on its
// usual port.
inline constexpr std::string_view kDefaultSiteAddress = "http://127.0.0.1:8650";

struct ShellConfig {
    ProgramFiles files;                         // the settings file and the audit trail among them
    Text baseAddress;                           // without a trailing "/"
    int pagesInFlight = kDefaultPagesInFlight;  // pages of an update or a check asked for at once
    WebSettings web{};                          // the time-outs and the proxy, for SetWebSettings
};

// What the settings file among `files` names: the site address, or kDefaultSiteAddress; the pages
// in flight (key "并发"), or 4; the web settings (WebSettingsFrom).
ShellConfig ShellConfigFrom(ProgramFiles files);

// ShellConfigFrom the program's files of this process (ChooseProgramFiles()).
ShellConfig DefaultShellConfig();

}  // namespace roomdesk
