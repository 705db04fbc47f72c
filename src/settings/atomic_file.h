// Whole-file reads and crash-safe replacement of a small file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

// kRefused: the file is no regular file (a FIFO, a device, a folder; a link where links are not
// followed), is larger than the limit, or is another user's where only the user's own is read.
enum class FileReadResult { kRead, kMissing, kFailed, kRefused };

// The largest honest file of the small kinds read whole (the settings file, the cookie jar): a
// thousand times what they hold in use.
inline constexpr std::size_t kSmallFileLimit = std::size_t{1} << 20;

struct ReadRules {
    std::size_t limit = kSmallFileLimit;  // the largest size read, in bytes
    bool followLinks = false;             // a link is refused unless this is set
    bool usersOwnOnly = false;            // only a file of the user's own (see users_own.h)
};

// Opens the file at `path` for reading as `rules` allow, without waiting for a writer (a FIFO)
// and never keeping a device open: the descriptor of a regular file, or -1 with the result that
// explains why not (kMissing, kFailed or kRefused).
int OpenRegularFile(const std::filesystem::path& path, const ReadRules& rules, FileReadResult& why);

// Reads the whole file at `path` into `contents` (left empty unless kRead), as `rules` allow.
FileReadResult ReadWholeFile(const std::filesystem::path& path, Bytes& contents,
                             const ReadRules& rules = {});

// Reads up to `size` bytes from the descriptor into `buffer`, as read(2) on every system:
// the number read, 0 at the end, -1 on failure.
long ReadFromFile(int fd, char* buffer, std::size_t size);

// Closes a descriptor that OpenRegularFile gave.
void CloseRegularFile(int fd);

// Creates the missing folders of `folder`, owner-only (0700); true when it then exists.
bool CreateMissingFolders(const std::filesystem::path& folder);

// Replaces the file at `path` with `contents`, owner-only (mode 0600): writes a
// new file beside it, flushes it to disk and renames it over the old one, so the
// file holds either all of the old contents or all of the new. Creates missing
// folders of the path, owner-only (0700). On failure the old file is untouched
// and no new file is left behind. A symbolic link at `path` is replaced like a file, and what it
// leads to is left alone. A stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) that comes meanwhile
// takes effect once the file is replaced.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

// As WriteFileAtomically, but when `path` is a symbolic link, the file it leads to (through any
// further links) is replaced that way, in its own folder, and the link stays: for a file whose
// link the user made (the settings file, in a folder of the user's own).
bool WriteFileThroughLink(const std::filesystem::path& path, std::string_view contents);

// Appends `data` to the end of the file at `path`, creating it and its missing folders owner-only,
// making an existing file owner-only first, and flushes it to disk; the error number (errno) when
// that failed, 0 when it did not. A link at `path` is not followed (ELOOP), and anything but a
// regular file is refused (EINVAL). On Windows, where POSIX mode bits do not exist, "owner-only" is
// what the folder's access control list passes on: the user's own profile folders admit the user
// alone.
int AppendDurably(const std::filesystem::path& path, std::string_view data);

// As AppendDurably, for a file of lines: when the file does not end with a line break (its last
// line was cut short), one is written before `line`, so that `line` starts a line of its own.
int AppendLineDurably(const std::filesystem::path& path, std::string_view line);

}  // namespace roomdesk
