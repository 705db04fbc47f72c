// Where the settings file lives. It is "设置.ini" beside the program's executable
// whenever that folder is writable and not under /usr, and otherwise in the
// user's configuration folder ($XDG_CONFIG_HOME/roomdesk, or ~/.config/roomdesk),
// so that settings are kept when the program is installed in a read-only place,
// and an installed program never writes into the system's folders, not even
// when root runs it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace roomdesk {

// In UTF-8, the encoding of file names on Linux, as the source is.
inline constexpr std::string_view kSettingsFileName = "设置.ini";

// UTF-8 text as a path, and a path as UTF-8 text, on every system: Windows keeps paths in UTF-16
// and would read narrow text in its ANSI code page.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

// The two folders that may hold the settings file.
struct SettingsPlaces {
    std::filesystem::path executableFolder;  // the folder of the running executable
    std::filesystem::path configFolder;      // the user's folder for roomdesk; may be empty
};

// The places of this process: the folder of /proc/self/exe, and "roomdesk" in
// $XDG_CONFIG_HOME (when it is an absolute path) or else in $HOME/.config. A
// part that cannot be found is empty. On Windows: the folder of the running
// executable, and "roomdesk" in %APPDATA%.
SettingsPlaces SystemSettingsPlaces();

// Whether this process may create files in `folder`.
bool FolderIsWritable(const std::filesystem::path& folder);

// Whether `folder` is /usr or lies under it: the system's own programs and data,
// which only the package manager changes (Filesystem Hierarchy Standard). On
// Windows: the Windows folder and the Program Files folders, which installers own.
bool IsSystemFolder(const std::filesystem::path& folder);

// Whether the settings file may live in `folder`: writable, and no system folder.
bool SettingsFitBeside(const std::filesystem::path& folder);

using FolderTest = std::function<bool(const std::filesystem::path&)>;

// The settings file among `places`, built afresh on each call:
// - beside the executable when `fitsBeside` holds for its folder (or no
//   configuration folder is known);
// - otherwise in the configuration folder. If the file is not there yet but one
//   lies beside the executable (left by an earlier run, or shipped with a
//   read-only install), it is copied there first, so its values are kept; should
//   the copy fail, the file beside the executable is given, to be read at least.
// The configuration folder is created by the first write.
std::filesystem::path SettingsPath(const SettingsPlaces& places,
                                   const FolderTest& fitsBeside = SettingsFitBeside);

// SettingsPath(SystemSettingsPlaces()).
std::filesystem::path SettingsPath();

}  // namespace roomdesk
