/*
 * Picks the settings file's path on Linux. SystemSettingsPlaces takes the executable's folder from
 * /proc/self/exe and a configuration folder from the environment. SettingsPath then chooses
 * between the two with a folder test, SettingsFitBeside by default. When the configuration folder
 * wins but holds no settings file yet, a file beside the executable is copied into it first.
 */
#include "settings/settings_path.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "settings/atomic_file.h"

namespace roomdesk {

namespace {

// An unset variable gives an empty path, which is not absolute, so ConfigFolder falls through to
// the next choice.
std::filesystem::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path ConfigFolder() {
    const std::filesystem::path xdg = EnvironmentPath("XDG_CONFIG_HOME");
    if (xdg.is_absolute()) return xdg / "roomdesk";
    const std::filesystem::path home = EnvironmentPath("HOME");
    if (home.is_absolute()) return home / ".config" / "roomdesk";
    return {};
}

}  // namespace

SettingsPlaces SystemSettingsPlaces() {
    SettingsPlaces places;
    std::error_code error;
    // On failure executableFolder stays empty, and the settings path becomes the bare file name.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) places.executableFolder = executable.parent_path();
    places.configFolder = ConfigFolder();
    return places;
}

bool FolderIsWritable(const std::filesystem::path& folder) {
    std::error_code error;
    // Creating a file needs search (X_OK) as well as write permission on the folder.
    return std::filesystem::is_directory(folder, error) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool IsSystemFolder(const std::filesystem::path& folder) {
    const std::filesystem::path system = "/usr";
    // Normalizing first means "/usr/../home/a" counts as "/home/a" and is not a system folder.
    // "/usr/local" is one, because its first two elements match all of "/usr".
    const std::filesystem::path normal = folder.lexically_normal();
    return normal.is_absolute() &&
           std::mismatch(system.begin(), system.end(), normal.begin(), normal.end()).first ==
               system.end();
}

bool SettingsFitBeside(const std::filesystem::path& folder) {
    return FolderIsWritable(folder) && !IsSystemFolder(folder);
}

std::filesystem::path SettingsPath(const SettingsPlaces& places, const FolderTest& fitsBeside) {
    std::filesystem::path besideExecutable = places.executableFolder / kSettingsFileName;
    if (places.configFolder.empty() || fitsBeside(places.executableFolder)) {
        return besideExecutable;
    }
    std::filesystem::path inConfig = places.configFolder / kSettingsFileName;
    std::error_code error;
    // With neither file present, the configuration path is given and the first write creates it.
    if (std::filesystem::exists(inConfig, error) ||
        !std::filesystem::exists(besideExecutable, error)) {
        return inConfig;
    }
    Bytes contents;
    if (ReadWholeFile(besideExecutable, contents) == FileReadResult::kRead &&
        WriteFileAtomically(inConfig, contents)) {
        return inConfig;
    }
    return besideExecutable;
}

std::filesystem::path SettingsPath() { return SettingsPath(SystemSettingsPlaces()); }

}  // namespace roomdesk
