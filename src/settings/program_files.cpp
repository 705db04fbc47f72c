/*
 * Decides where the program's files (settings, cookie jar and its lock, audit, captcha, history)
 * live. SystemProgramPlaces finds the executable's folder and the per-user configuration folder
 * through the platform helpers, and ChooseProgramFiles picks between them. It uses the
 * executable's folder when no configuration folder is known or the test passes for it. Otherwise
 * it uses the configuration folder, or returns no paths and a message when that folder is not the
 * user's own. A settings file of the user's own beside the executable is copied into a
 * configuration folder that has none yet.
 */
#include "settings/program_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "settings/atomic_file.h"
#include "settings/users_own.h"

namespace roomdesk {

namespace {

#ifdef _WIN32
std::filesystem::path EnvironmentPath(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// Only an absolute APPDATA counts; unset or relative gives an empty path, which ChooseProgramFiles
// takes as no configuration folder.
std::filesystem::path ConfigFolder() {
    const std::filesystem::path appData = EnvironmentPath(L"APPDATA");
    return appData.is_absolute() ? appData / "roomdesk" : std::filesystem::path();
}

// GetModuleFileNameW returns the full buffer size when the name was cut short, so the buffer
// doubles (260, 520, 1040 …) until the length is below it; 0 means failure and an empty path.
std::filesystem::path ExecutablePath() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) return name.substr(0, length);
        name.resize(name.size() * 2);
    }
}

std::vector<std::filesystem::path> SystemFolders() {
    std::vector<std::filesystem::path> folders;
    // Unset or relative variables are skipped, so the list may be empty.
    for (const wchar_t* name : {L"SystemRoot", L"ProgramFiles", L"ProgramFiles(x86)"}) {
        const std::filesystem::path folder = EnvironmentPath(name);
        if (folder.is_absolute()) folders.push_back(folder);
    }
    return folders;
}

// Windows grants by access control lists that access() does not read: the folder is writable
// when a new file can be made in it.
bool CanCreateFileIn(const std::filesystem::path& folder) {
    // The process id in the probe's name keeps concurrent processes apart;
    // FILE_FLAG_DELETE_ON_CLOSE removes the probe when the handle closes.
    const std::filesystem::path probe =
        folder / (".roomdesk-" + std::to_string(::GetCurrentProcessId()) + ".tmp");
    const HANDLE file =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}
#else
std::filesystem::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// The user's home folder: $HOME, or when that is unset or no absolute path (a job of cron, a
// service, `env -i`), the one the password database names for the process's user.
std::filesystem::path HomeFolder() {
    std::filesystem::path home = EnvironmentPath("HOME");
    if (home.is_absolute()) return home;
    // sysconf may return -1 when it gives no size; 16384 bytes is used then, and getpwuid_r's
    // ERANGE doubles the buffer until the entry fits.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    // No entry for the effective user, or no home in it, gives an empty path, and ConfigFolder
    // then has none.
    if (found == nullptr || found->pw_dir == nullptr) return {};
    const std::filesystem::path fromDatabase(found->pw_dir);
    return fromDatabase.is_absolute() ? fromDatabase : std::filesystem::path();
}

std::filesystem::path ConfigFolder() {
    // XDG_CONFIG_HOME wins when absolute; then ~/.config; otherwise empty.
    const std::filesystem::path xdg = EnvironmentPath("XDG_CONFIG_HOME");
    if (xdg.is_absolute()) return xdg / "roomdesk";
    const std::filesystem::path home = HomeFolder();
    if (home.is_absolute()) return home / ".config" / "roomdesk";
    return {};
}

std::filesystem::path ExecutablePath() {
    std::error_code error;
    // On failure the path stays empty and SystemProgramPlaces leaves executableFolder unset.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

std::vector<std::filesystem::path> SystemFolders() { return {"/usr"}; }

bool CanCreateFileIn(const std::filesystem::path& folder) {
    // Making a file needs both write and search permission on the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}
#endif

// What makes `folder` no folder of the user's own, for the message: its owner and mode bits (of
// where a link leads), or on Windows its owner and access list.
std::string WhatIsWrongWith(const std::filesystem::path& folder) {
    std::error_code error;
    // is_directory follows links, so a link to a folder passes here.
    if (!std::filesystem::is_directory(folder, error)) return "no folder, or a link to none";
#ifdef _WIN32
    return "not owned by this user, or others may write to it";
#else
    struct stat link {};
    struct stat target {};
    // lstat tells whether the path itself is a link, and stat examines the folder it leads to.
    if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &target) != 0) {
        return "cannot be examined";
    }
    char mode[8];
    // Masking with 07777 keeps the setuid, setgid and sticky bits; four octal digits and the NUL
    // fit in eight bytes, e.g. "0777".
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(target.st_mode & 07777));
    // Example: "owned by user 1001, mode 0777; this is user 1000".
    std::string what = S_ISLNK(link.st_mode) ? "a link of user " + std::to_string(link.st_uid) +
                                                   " to a folder of user "
                                             : std::string("owned by user ");
    return what + std::to_string(target.st_uid) + ", mode " + mode + "; this is user " +
           std::to_string(::geteuid());
#endif
}

// Why the configuration folder may not hold the files; empty when it may. One not made yet is
// made owner-only by the first write.
std::string ConfigFolderFault(const std::filesystem::path& folder) {
    std::error_code error;
    // symlink_status does not follow a link, so only a path with nothing at all there counts as
    // not made yet.
    const auto status = std::filesystem::symlink_status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (!error && std::filesystem::is_directory(folder, error) && IsUsersOwn(folder)) return {};
    return "the configuration folder " + PathText(folder) + " is not this user's own folder (" +
           WhatIsWrongWith(folder) + "); fix it or remove it";
}

}  // namespace

std::filesystem::path Utf8Path(std::string_view utf8) {
    // Viewing the bytes as char8_t makes the path decode them as UTF-8 rather than in the native
    // narrow encoding.
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathText(const std::filesystem::path& path) {
    // u8string yields UTF-8 on every platform; its bytes are copied as they are into a
    // std::string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

ProgramFiles ProgramFilesIn(const std::filesystem::path& folder) {
    // The last member, the unusable message, stays empty.
    return {folder / Utf8Path(kSettingsFileName),
            folder / kCookieJarName,
            folder / kCookieJarLockName,
            folder / kAuditFileName,
            folder / kCaptchaName,
            folder / kHistoryName,
            {}};
}

ProgramPlaces SystemProgramPlaces() {
    ProgramPlaces places;
    const std::filesystem::path executable = ExecutablePath();
    if (!executable.empty()) places.executableFolder = executable.parent_path();
    places.configFolder = ConfigFolder();
    return places;
}

bool FolderIsWritable(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && CanCreateFileIn(folder);
}

bool IsSystemFolder(const std::filesystem::path& folder) {
    // Normalizing first means "/usr/../home" is judged as "/home".
    const std::filesystem::path normal = folder.lexically_normal();
    if (!normal.is_absolute()) return false;
    // A system folder counts when it is a whole-element prefix of the path: "/usr/local" matches
    // "/usr", while "/usrx" does not.
    for (const std::filesystem::path& system : SystemFolders()) {
        if (std::mismatch(system.begin(), system.end(), normal.begin(), normal.end()).first ==
            system.end()) {
            return true;
        }
    }
    return false;
}

bool FilesFitBeside(const std::filesystem::path& folder) {
    // The settings file beside it must be absent or a regular file of the user's own;
    // symlink_status makes a dangling link count as present, and it then fails is_regular_file.
    if (!FolderIsWritable(folder) || IsSystemFolder(folder) || !IsUsersOwn(folder)) return false;
    const std::filesystem::path settings = folder / Utf8Path(kSettingsFileName);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(settings, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    return !error && std::filesystem::is_regular_file(settings, error) && IsUsersOwn(settings);
}

ProgramFiles ChooseProgramFiles(const ProgramPlaces& places, const FolderTest& fitsBeside) {
    // With no configuration folder, the executable's folder is used even when the test fails.
    if (places.configFolder.empty() || fitsBeside(places.executableFolder)) {
        return ProgramFilesIn(places.executableFolder);
    }
    // On a fault, every path stays empty and only the message is set.
    std::string fault = ConfigFolderFault(places.configFolder);
    if (!fault.empty()) {
        ProgramFiles nowhere;
        nowhere.unusable = std::move(fault);
        return nowhere;
    }
    ProgramFiles files = ProgramFilesIn(places.configFolder);
    std::error_code error;
    // A link at the settings path, even a dangling one, counts as an existing file, so nothing is
    // carried over.
    if (std::filesystem::exists(std::filesystem::symlink_status(files.settings, error))) {
        return files;
    }
    // A settings file left beside the executable by an earlier run is carried over, but only
    // one of the user's own: checked on what was opened, and never through a link, so that
    // nothing another user planted there is read.
    Bytes contents;
    // The copy's result is not checked: the configuration paths are returned either way.
    if (ReadWholeFile(places.executableFolder / Utf8Path(kSettingsFileName), contents,
                      {.usersOwnOnly = true}) == FileReadResult::kRead) {
        WriteFileAtomically(files.settings, contents);
    }
    return files;
}

ProgramFiles ChooseProgramFiles() { return ChooseProgramFiles(SystemProgramPlaces()); }

}  // namespace roomdesk
