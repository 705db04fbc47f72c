/*
 * Places the cookie jar and the captcha beside the settings file; the audit path comes from
 * AuditPathBeside.
 */
#include "cli/cli_files.h"

#include "audit/audit_log.h"

namespace roomdesk::cli {

CliFiles CliFilesBeside(const std::filesystem::path& settingsPath) {
    const std::filesystem::path folder = settingsPath.parent_path();
    return {settingsPath, folder / kCookieJarName, AuditPathBeside(settingsPath),
            folder / kCaptchaName};
}

}  // namespace roomdesk::cli
