#include "cli/cli_files.h"

#include <system_error>

#include "audit/audit_log.h"
#include "settings/atomic_file.h"
#include "web/web_session.h"

namespace roomdesk::cli {

namespace {

// The first line of a cookie file as curl and browsers write it.
constexpr std::string_view kJarHeader = "# Netscape HTTP Cookie File\n";

}  // namespace

CliFiles CliFilesBeside(const std::filesystem::path& settingsPath) {
    const std::filesystem::path folder = settingsPath.parent_path();
    return {settingsPath, folder / kCookieJarName, AuditPathBeside(settingsPath),
            folder / kCaptchaName};
}

bool LoadSession(const CliFiles& files) {
    ClearCookieStore();
    Bytes jar;
    if (ReadWholeFile(files.cookieJar, jar) != FileReadResult::kRead) return false;
    ImportCookieStore(jar);
    return true;
}

bool SaveSession(const CliFiles& files) {
    return WriteFileAtomically(files.cookieJar, Text(kJarHeader) + ExportCookieStore());
}

bool ForgetSession(const CliFiles& files) {
    ClearCookieStore();
    std::error_code error;
    return std::filesystem::remove(files.cookieJar, error);
}

}  // namespace roomdesk::cli
