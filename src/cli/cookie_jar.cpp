#include "cli/cookie_jar.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include "settings/atomic_file.h"
#include "web/web_session.h"

namespace roomdesk::cli {

namespace {

// The first line of a cookie file as curl and browsers write it.
constexpr std::string_view kJarHeader = "# Netscape HTTP Cookie File\n";

// The jar is replaced by a rename, so the lock is taken on a file of its own beside it, which
// stays in place (empty) for every later run.
std::filesystem::path LockPathOf(const std::filesystem::path& jar) {
    std::filesystem::path lock = jar;
    lock += ".lock";
    return lock;
}

// An exclusive advisory lock on the jar, held for its lifetime; waits while another run holds it.
class JarLock {
public:
    explicit JarLock(const std::filesystem::path& jar) {
        if (!CreateMissingFolders(jar.parent_path())) return;
#ifdef _WIN32
        handle_ = ::CreateFileW(LockPathOf(jar).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        OVERLAPPED whole{};
        held_ = ::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole) != 0;
#else
        fd_ = ::open(LockPathOf(jar).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        int result = 0;
        do {
            result = ::flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        held_ = result == 0;
#endif
    }
    ~JarLock() {
#ifdef _WIN32
        if (handle_ == INVALID_HANDLE_VALUE) return;
        if (held_) {
            OVERLAPPED whole{};
            ::UnlockFileEx(handle_, 0, 1, 0, &whole);
        }
        ::CloseHandle(handle_);
#else
        // Closing the descriptor releases the lock.
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    JarLock(const JarLock&) = delete;
    JarLock& operator=(const JarLock&) = delete;

    // False when the lock file could not be made (a folder that cannot be written): the jar
    // cannot be written either then.
    bool Held() const { return held_; }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

Text StoreAsJar() { return Text(kJarHeader) + ExportCookieStore(); }

}  // namespace

std::optional<Bytes> LoadSession(const std::filesystem::path& jar) {
    ClearCookieStore();
    // Every writer replaces the jar by a rename, so a read without the lock sees a whole jar.
    Bytes contents;
    if (ReadWholeFile(jar, contents) != FileReadResult::kRead) return std::nullopt;
    ImportCookieStore(contents);
    return contents;
}

JarSave SaveSessionIfUnchanged(const std::filesystem::path& jar, const Bytes& loaded) {
    const Text wanted = StoreAsJar();
    const JarLock lock(jar);
    Bytes now;
    switch (ReadWholeFile(jar, now)) {
        case FileReadResult::kMissing:
            return JarSave::kDeletedMeanwhile;
        case FileReadResult::kFailed:
            return JarSave::kFailed;
        case FileReadResult::kRead:
            break;
    }
    if (now != loaded) return JarSave::kChangedMeanwhile;
    if (now == wanted) return JarSave::kUnchanged;
    if (!lock.Held()) return JarSave::kFailed;
    return WriteFileAtomically(jar, wanted) ? JarSave::kSaved : JarSave::kFailed;
}

bool ReplaceSession(const std::filesystem::path& jar) {
    const JarLock lock(jar);
    return lock.Held() && WriteFileAtomically(jar, StoreAsJar());
}

JarForget ForgetSession(const std::filesystem::path& jar) {
    ClearCookieStore();
    const JarLock lock(jar);
    std::error_code error;
    // A folder in the jar's place holds no session, and remove() would delete an empty one.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(jar, error))) {
        return JarForget::kNone;
    }
    if (std::filesystem::remove(jar, error)) return JarForget::kForgotten;
    return error ? JarForget::kFailed : JarForget::kNone;
}

}  // namespace roomdesk::cli
