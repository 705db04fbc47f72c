// Whole-file reads and crash-safe replacement of a small file.
#pragma once

#include <filesystem>
#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

enum class FileReadResult { kRead, kMissing, kFailed };

// Reads the whole file at `path` into `contents` (left empty unless kRead).
FileReadResult ReadWholeFile(const std::filesystem::path& path, Bytes& contents);

// Creates the missing folders of `folder`, owner-only (0700); true when it then exists.
bool CreateMissingFolders(const std::filesystem::path& folder);

// Replaces the file at `path` with `contents`, owner-only (mode 0600): writes a
// new file beside it, flushes it to disk and renames it over the old one, so the
// file holds either all of the old contents or all of the new. Creates missing
// folders of the path, owner-only (0700). On failure the old file is untouched
// and no new file is left behind. When `path` is a symbolic link, the file it leads to
// (through any further links) is replaced that way, in its own folder, and the link stays.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Appends `data` to the end of the file at `path`, creating it and its missing folders owner-only,
// making an existing file owner-only first, and flushes it to disk; the error number (errno) when
// that failed, 0 when it did not. On Windows, where POSIX mode bits do not exist, "owner-only" is
// what the folder's access control list passes on: the user's own profile folders admit the user
// alone.
int AppendDurably(const std::filesystem::path& path, std::string_view data);

// As AppendDurably, for a file of lines: when the file does not end with a line break (its last
// line was cut short), one is written before `line`, so that `line` starts a line of its own.
int AppendLineDurably(const std::filesystem::path& path, std::string_view line);

}  // namespace roomdesk
