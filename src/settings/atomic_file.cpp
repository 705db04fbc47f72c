#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#endif

#include "settings/users_own.h"

namespace roomdesk {

namespace {

// The few calls that differ between the C libraries of Linux and Windows, by their POSIX names.
// Windows files are opened in binary mode, so that no byte is translated.
#ifdef _WIN32
constexpr int kCloseOnExec = _O_NOINHERIT | _O_BINARY;
int OpenFile(const std::filesystem::path& path, int flags, int mode = 0) {
    return ::_wopen(path.c_str(), flags, mode);
}
int ReadSome(int fd, char* buffer, unsigned size) { return ::_read(fd, buffer, size); }
int WriteSome(int fd, const char* data, std::size_t size) {
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int SyncFile(int fd) { return ::_commit(fd); }
int CloseFile(int fd) { return ::_close(fd); }
int MakeFolder(const std::filesystem::path& folder) { return ::_wmkdir(folder.c_str()); }
int MakeOwnerOnly(int) { return 0; }
// Windows' C library has neither O_NOFOLLOW nor FIFOs: a link (a reparse point) is refused by
// its attributes before the open; making one takes a privilege ordinary users lack.
constexpr int kNoFollow = 0;
constexpr int kNoWait = 0;
bool IsLink(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
using FileStatus = struct _stat64;
int StatusOf(int fd, FileStatus& status) { return ::_fstat64(fd, &status); }
#else
constexpr int kCloseOnExec = O_CLOEXEC;
int OpenFile(const std::filesystem::path& path, int flags, int mode = 0) {
    return ::open(path.c_str(), flags, mode);
}
ssize_t ReadSome(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int SyncFile(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
int MakeFolder(const std::filesystem::path& folder) { return ::mkdir(folder.c_str(), 0700); }
// An existing file that others may read is made owner-only, through its descriptor.
int MakeOwnerOnly(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return -1;
    return (status.st_mode & 077) != 0 ? ::fchmod(fd, 0600) : 0;
}
// A link is never opened through where its file is only opened as the program's own, and a
// FIFO is opened without waiting for a writer.
constexpr int kNoFollow = O_NOFOLLOW;
constexpr int kNoWait = O_NONBLOCK;
bool IsLink(const std::filesystem::path&) { return false; }
using FileStatus = struct stat;
int StatusOf(int fd, FileStatus& status) { return ::fstat(fd, &status); }
#endif

bool IsRegular(const FileStatus& status) { return (status.st_mode & S_IFMT) == S_IFREG; }

// Opens `path` with `flags`, without following a final link: -1 with errno ELOOP for a link.
int OpenNoFollow(const std::filesystem::path& path, int flags, int mode = 0) {
    if (IsLink(path)) {
        errno = ELOOP;
        return -1;
    }
    return OpenFile(path, flags | kNoFollow, mode);
}

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const auto written = WriteSome(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

#ifdef _WIN32
// A file of a new, unused name beside `path`, created owner-only; its descriptor, -1 when none
// could be made.
int CreateTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temporary) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = path;
        temporary += "." + std::to_string(::GetCurrentProcessId()) + "-" +
                     std::to_string(::GetTickCount64() + attempt);
        const int fd = OpenFile(temporary, _O_WRONLY | _O_CREAT | _O_EXCL | kCloseOnExec,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Replaces `path` with `temporary`, written through to disk before it returns.
bool ReplaceFile(const std::filesystem::path& temporary, const std::filesystem::path& path) {
    return ::MoveFileExW(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveFile(const std::filesystem::path& path) { ::_wunlink(path.c_str()); }

// MOVEFILE_WRITE_THROUGH made the rename durable already.
void SyncFolder(const std::filesystem::path&) {}

// Windows ends a console program on Ctrl+C from a thread of its own, which no mask holds back:
// nothing is held here.
class StopSignalsHeld {
public:
    // User-provided, so that a holder is no trivial variable that the compiler finds unused.
    StopSignalsHeld() {}
};
#else
// mkostemp creates the new file with mode 0600.
int CreateTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temporary) {
    std::string name = path.native() + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    temporary = name;
    return fd;
}

bool ReplaceFile(const std::filesystem::path& temporary, const std::filesystem::path& path) {
    return ::rename(temporary.c_str(), path.c_str()) == 0;
}

void RemoveFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }

// Makes a finished rename durable; a failure here loses nothing that is not
// already on its way to disk, so it is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Holds back, in this thread, the signals that end a process when asked to stop (Ctrl+C, the end
// of the session, a service manager) for its lifetime: a file being replaced is then finished,
// or its new file removed, before the process ends, and no half-written file is left beside it.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        sigset_t stop;
        ::sigemptyset(&stop);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaddset(&stop, signal);
        ::pthread_sigmask(SIG_BLOCK, &stop, &saved_);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t saved_{};
};
#endif

}  // namespace

bool CreateMissingFolders(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
    if (!CreateMissingFolders(folder.parent_path())) return false;
    return MakeFolder(folder) == 0 || errno == EEXIST;
}

int OpenRegularFile(const std::filesystem::path& path, const ReadRules& rules,
                    FileReadResult& why) {
    const int flags = O_RDONLY | kNoWait | kCloseOnExec;
    const int fd = rules.followLinks ? OpenFile(path, flags) : OpenNoFollow(path, flags);
    if (fd < 0) {
        why = errno == ENOENT  ? FileReadResult::kMissing
              : errno == ELOOP ? FileReadResult::kRefused
                               : FileReadResult::kFailed;
        return -1;
    }
    FileStatus status{};
    if (StatusOf(fd, status) != 0) {
        why = FileReadResult::kFailed;
    } else if (!IsRegular(status) || static_cast<std::size_t>(status.st_size) > rules.limit ||
               (rules.usersOwnOnly && !IsUsersOwnOpenFile(fd))) {
        why = FileReadResult::kRefused;
    } else {
        return fd;
    }
    CloseFile(fd);
    return -1;
}

long ReadFromFile(int fd, char* buffer, std::size_t size) {
    while (true) {
        const auto got =
            ReadSome(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

void CloseRegularFile(int fd) { CloseFile(fd); }

FileReadResult ReadWholeFile(const std::filesystem::path& path, Bytes& contents,
                             const ReadRules& rules) {
    contents.clear();
    FileReadResult why = FileReadResult::kFailed;
    const int fd = OpenRegularFile(path, rules, why);
    if (fd < 0) return why;
    char buffer[8192];
    FileReadResult result = FileReadResult::kRead;
    while (true) {
        const long got = ReadFromFile(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            result = FileReadResult::kFailed;
            break;
        }
        // A file that grew past the limit since it was opened.
        if (contents.size() + static_cast<std::size_t>(got) > rules.limit) {
            result = FileReadResult::kRefused;
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    CloseFile(fd);
    if (result != FileReadResult::kRead) contents.clear();
    return result;
}

namespace {

// Where the symbolic links from `link` end: the file a write to `link` must replace for the link
// to lead to the new contents. `link` itself when it is no link (or a loop of links).
std::filesystem::path LinkTarget(const std::filesystem::path& link) {
    constexpr int kMaxLinks = 40;
    std::filesystem::path path = link;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error)) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return link;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    // The rename replaces whatever has the name, a link included, and never writes through it.
    const std::filesystem::path folder = path.parent_path();
    if (!CreateMissingFolders(folder)) return false;

    const StopSignalsHeld held;
    std::filesystem::path temporary;
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, contents) && SyncFile(fd) == 0;
    const bool closed = CloseFile(fd) == 0;
    if (!written || !closed || !ReplaceFile(temporary, path)) {
        RemoveFile(temporary);
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool WriteFileThroughLink(const std::filesystem::path& link, std::string_view contents) {
    // A rename over a link would replace the link, and leave the file it leads to as it was.
    return WriteFileAtomically(LinkTarget(link), contents);
}

namespace {

// Whether the open file `fd` has contents and its last byte is no line break.
bool EndsMidLine(int fd) {
#ifdef _WIN32
    const long long size = ::_lseeki64(fd, 0, SEEK_END);
    if (size <= 0 || ::_lseeki64(fd, size - 1, SEEK_SET) < 0) return false;
#else
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0 || ::lseek(fd, size - 1, SEEK_SET) < 0) return false;
#endif
    char last = '\n';
    return ReadSome(fd, &last, 1) == 1 && last != '\n';
}

int Append(const std::filesystem::path& path, std::string_view data, bool onNewLine) {
    if (!CreateMissingFolders(path.parent_path())) return errno ? errno : EACCES;
    const int fd = OpenNoFollow(path, O_RDWR | O_APPEND | O_CREAT | kNoWait | kCloseOnExec, 0600);
    if (fd < 0) return errno;
    FileStatus status{};
    int error = 0;
    if (StatusOf(fd, status) != 0) error = errno;
    if (error == 0 && !IsRegular(status)) error = EINVAL;
    if (error == 0 && MakeOwnerOnly(fd) != 0) error = errno;
    // A last line cut short (a crash, a full disk) is ended first, so the new line stays a line
    // of its own. Writes go to the end whatever the position the check left.
    if (error == 0 && onNewLine && EndsMidLine(fd) && !WriteAll(fd, "\n")) error = errno;
    if (error == 0 && !WriteAll(fd, data)) error = errno;
    if (error == 0 && SyncFile(fd) != 0) error = errno;
    if (CloseFile(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

int AppendDurably(const std::filesystem::path& path, std::string_view data) {
    return Append(path, data, false);
}

int AppendLineDurably(const std::filesystem::path& path, std::string_view line) {
    return Append(path, line, true);
}

}  // namespace roomdesk
