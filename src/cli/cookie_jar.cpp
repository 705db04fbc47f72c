#include "cli/cookie_jar.h"

#include <fcntl.h>
#include <sys/stat.h>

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

// An exclusive advisory lock on the jar, held for its lifetime; waits while another run holds it.
// The jar is replaced by a rename, so the lock is taken on a file of its own beside it, which
// stays in place (empty) for every later run. A link in its place is not followed, and anything
// but a regular file is no lock.
class JarLock {
public:
    explicit JarLock(const ProgramFiles& files) {
        if (!CreateMissingFolders(files.cookieJarLock.parent_path())) return;
#ifdef _WIN32
        // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never what it leads to.
        handle_ = ::CreateFileW(files.cookieJarLock.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        if (::GetFileType(handle_) != FILE_TYPE_DISK ||
            (::GetFileAttributesW(files.cookieJarLock.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
            return;
        }
        OVERLAPPED whole{};
        held_ = ::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole) != 0;
#else
        fd_ = ::open(files.cookieJarLock.c_str(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        struct stat status {};
        if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return;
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

// The line after the header that names the account logged in, its bytes as they are except
// that a control character, a blank and "%" are written %XX, so the name stays on its line.
constexpr std::string_view kAccountPrefix = "# roomdesk account: ";

Text AccountLine(std::string_view account) {
    Text line(kAccountPrefix);
    for (const char c : account) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == '%' || byte == 0x7F) {
            constexpr char kHex[] = "0123456789ABCDEF";
            line += '%';
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
        } else {
            line += c;
        }
    }
    return line + "\n";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Text StoreAsJar(std::string_view account) {
    return Text(kJarHeader) + AccountLine(account) + ExportCookieStore();
}

// A jar is a regular file, never read through a link, and holds a few kilobytes: a jar larger
// than kSmallFileLimit (1 MiB) is no jar this program wrote.
constexpr ReadRules kJarReadRules{};

}  // namespace

Text JarAccount(std::string_view jar) {
    const std::size_t start = jar.find(Text("\n") + Text(kAccountPrefix));
    if (start == std::string_view::npos) return {};
    std::string_view encoded = jar.substr(start + 1 + kAccountPrefix.size());
    encoded = encoded.substr(0, encoded.find('\n'));
    Text account;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const int high =
            encoded[i] == '%' && i + 2 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(encoded[i + 2]) : -1;
        if (low >= 0) {
            account += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            account += encoded[i];
        }
    }
    return account;
}

JarLoad LoadSession(const ProgramFiles& files, Bytes& loaded) {
    ClearCookieStore();
    // Every writer replaces the jar by a rename, so a read without the lock sees a whole jar.
    switch (ReadWholeFile(files.cookieJar, loaded, kJarReadRules)) {
        case FileReadResult::kRead:
            ImportCookieStore(loaded);
            return JarLoad::kLoaded;
        case FileReadResult::kMissing:
            return JarLoad::kNone;
        case FileReadResult::kRefused:
            return JarLoad::kRefused;
        case FileReadResult::kFailed:
            break;
    }
    return JarLoad::kFailed;
}

JarSave SaveSessionIfUnchanged(const ProgramFiles& files, const Bytes& loaded) {
    const Text wanted = StoreAsJar(JarAccount(loaded));
    const JarLock lock(files);
    Bytes now;
    switch (ReadWholeFile(files.cookieJar, now, kJarReadRules)) {
        case FileReadResult::kMissing:
            return JarSave::kDeletedMeanwhile;
        case FileReadResult::kFailed:
        case FileReadResult::kRefused:
            return JarSave::kFailed;
        case FileReadResult::kRead:
            break;
    }
    if (now != loaded) return JarSave::kChangedMeanwhile;
    if (now == wanted) return JarSave::kUnchanged;
    if (!lock.Held()) return JarSave::kFailed;
    return WriteFileAtomically(files.cookieJar, wanted) ? JarSave::kSaved : JarSave::kFailed;
}

bool ReplaceSession(const ProgramFiles& files, std::string_view account) {
    const JarLock lock(files);
    return lock.Held() && WriteFileAtomically(files.cookieJar, StoreAsJar(account));
}

JarForget ForgetSession(const ProgramFiles& files) {
    ClearCookieStore();
    const JarLock lock(files);
    std::error_code error;
    // A folder in the jar's place holds no session, and remove() would delete an empty one.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(files.cookieJar, error))) {
        return JarForget::kNone;
    }
    if (std::filesystem::remove(files.cookieJar, error)) return JarForget::kForgotten;
    return error ? JarForget::kFailed : JarForget::kNone;
}

}  // namespace roomdesk::cli
