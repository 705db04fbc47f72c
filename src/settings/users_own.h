// Whether a file or folder belongs to the user this process runs as, and to nobody else: only
// then may the program trust what it holds (a settings file names the proxy that sees the
// password) and the names in it (a link planted in the place of a file it writes).
#pragma once

#include <filesystem>

namespace roomdesk {

// Whether the object at `path` is owned by the process's (effective) user and not writable by
// group or others. A link is judged by itself and by where it leads. On Windows: owned by the
// process's user, and its access list lets none of Everyone, Users, Authenticated Users and
// Interactive write it (Windows has no owner-only mode bits; its profile folders admit the user
// alone by their access lists). False when it cannot be examined.
bool IsUsersOwn(const std::filesystem::path& path);

// As IsUsersOwn, for the file open at descriptor `fd`: judged on what was opened, so no rename
// between a check and the open can slip another file in.
bool IsUsersOwnOpenFile(int fd);

}  // namespace roomdesk
