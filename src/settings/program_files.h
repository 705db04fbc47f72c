// Where the program's files live: the settings file, the command line's cookie jar and its lock,
// the audit trail, the last captcha picture and the history. One folder holds them all, and this
// is the one place that chooses it, for the Qt window, the Win32 window and the command line.
//
// The folder beside the program's executable is used when it is the user's own: owned by the
// user the process runs as and writable by nobody else (on Windows: owned by the user, and its
// access list lets none of Everyone, Users or Authenticated Users write it), with a settings file
// in it, if there is one, that is the user's own too; and when it is writable and no system
// folder. Anyone else who could write there could plant a settings file (its proxy would receive
// the password) or links in the place of the other files. Otherwise the user's configuration
// folder holds them: $XDG_CONFIG_HOME/roomdesk (when that is an absolute path) or
// ~/.config/roomdesk, %APPDATA%\roomdesk on Windows, created owner-only (0700) by the first
// write, and when it exists already used only when it is the user's own folder by the same rule
// (another user who made it, or a link to a folder of theirs, would plant the settings there).
// When neither folder is the user's own, no file of the program is read or written. An installed
// program thus never writes into the system's folders, not even run by root.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace roomdesk {

// The files' names, in UTF-8, the encoding of file names on Linux, as the source is.
inline constexpr std::string_view kSettingsFileName = "设置.ini";
inline constexpr std::string_view kCookieJarName = "cookies.txt";
inline constexpr std::string_view kCookieJarLockName = "cookies.txt.lock";
inline constexpr std::string_view kAuditFileName = "audit.jsonl";
inline constexpr std::string_view kCaptchaName = "captcha.png";
inline constexpr std::string_view kHistoryName = "history.sqlite";

// UTF-8 text as a path, and a path as UTF-8 text, on every system: Windows keeps paths in UTF-16
// and would read narrow text in its ANSI code page.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

struct ProgramFiles {
    std::filesystem::path settings;       // the settings file, shared by every front end
    std::filesystem::path cookieJar;      // the command line's session between runs
    std::filesystem::path cookieJarLock;  // orders the changes of the jar by runs at once
    std::filesystem::path audit;          // the audit trail of administrator changes
    std::filesystem::path captcha;        // the command line's last captcha picture
    std::filesystem::path history;        // the rankings and rosters of earlier runs
    // Why no folder may hold the files, as a sentence naming the folder and what is wrong with
    // it; then every path above is empty. Empty when the files may be used.
    std::string unusable;
};

// The program's files, all in `folder`.
ProgramFiles ProgramFilesIn(const std::filesystem::path& folder);

// The two folders that may hold the files.
struct ProgramPlaces {
    std::filesystem::path executableFolder;  // the folder of the running executable
    std::filesystem::path configFolder;      // the user's folder for roomdesk; may be empty
};

// The places of this process: the folder of /proc/self/exe, and "roomdesk" in
// $XDG_CONFIG_HOME (when it is an absolute path) or else in .config of the home folder ($HOME
// when it is an absolute path, else the user's entry in the password database). A
// part that cannot be found is empty. On Windows: the folder of the running
// executable, and "roomdesk" in %APPDATA%.
ProgramPlaces SystemProgramPlaces();

// Whether this process may create files in `folder`.
bool FolderIsWritable(const std::filesystem::path& folder);

// Whether `folder` is /usr or lies under it: the system's own programs and data,
// which only the package manager changes (Filesystem Hierarchy Standard). On
// Windows: the Windows folder and the Program Files folders, which installers own.
bool IsSystemFolder(const std::filesystem::path& folder);

// Whether the files may live in `folder`: writable, no system folder, the user's own, and its
// settings file, when there is one (or a link in its place), a regular file of the user's own.
bool FilesFitBeside(const std::filesystem::path& folder);

using FolderTest = std::function<bool(const std::filesystem::path&)>;

// The program's files among `places`:
// - beside the executable when `fitsBeside` holds for its folder (or no
//   configuration folder is known);
// - otherwise in the configuration folder, when it does not exist yet or is the user's own
//   folder (IsUsersOwn); else nowhere: no paths, and `unusable` says why. If the settings file is
//   not there yet but one of the user's own lies beside the executable (left by an earlier run), it
//   is copied there first, so its values are kept; a file of anyone else there is never read.
ProgramFiles ChooseProgramFiles(const ProgramPlaces& places,
                                const FolderTest& fitsBeside = FilesFitBeside);

// ChooseProgramFiles(SystemProgramPlaces()).
ProgramFiles ChooseProgramFiles();

}  // namespace roomdesk
