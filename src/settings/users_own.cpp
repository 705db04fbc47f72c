#include "settings/users_own.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

#include <vector>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace roomdesk {

namespace {

#ifdef _WIN32
// The security identifier of the process's user, in a buffer of its own.
std::vector<unsigned char> ProcessUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool got =
        size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
    ::CloseHandle(token);
    if (!got) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return std::vector<unsigned char>(static_cast<unsigned char*>(sid),
                                      static_cast<unsigned char*>(sid) + ::GetLengthSid(sid));
}

// Whether `sid` is one of the wide groups every user of the machine is in.
bool IsEveryonesGroup(PSID sid) {
    for (const WELL_KNOWN_SID_TYPE type :
         {WinWorldSid, WinBuiltinUsersSid, WinAuthenticatedUserSid, WinInteractiveSid}) {
        if (::IsWellKnownSid(sid, type)) return true;
    }
    return false;
}

constexpr ACCESS_MASK kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                     FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE |
                                     WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Whether the descriptor's owner is the process's user and no allowing entry of its access list
// grants a wide group a right to write. A missing list (a "null DACL") lets everyone do anything.
bool OwnedAndClosed(PSID owner, PACL dacl) {
    const std::vector<unsigned char> user = ProcessUserSid();
    if (user.empty() || owner == nullptr || dacl == nullptr ||
        !::EqualSid(owner, const_cast<unsigned char*>(user.data()))) {
        return false;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) return false;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        auto* sid = reinterpret_cast<PSID>(const_cast<DWORD*>(&allowed->SidStart));
        if ((allowed->Mask & kWriteRights) != 0 && IsEveryonesGroup(sid)) return false;
    }
    return true;
}

constexpr SECURITY_INFORMATION kAsked = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
#endif

}  // namespace

bool IsUsersOwn(const std::filesystem::path& path) {
#ifdef _WIN32
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, kAsked, &owner, nullptr, &dacl,
                                nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool own = OwnedAndClosed(owner, dacl);
    ::LocalFree(descriptor);
    return own;
#else
    const auto own = [](const struct stat& status) {
        return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    };
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return false;
    if (!S_ISLNK(link.st_mode)) return own(link);
    // A link's own mode bits mean nothing (and read rwxrwxrwx): its owner made it.
    struct stat target {};
    return link.st_uid == ::geteuid() && ::stat(path.c_str(), &target) == 0 && own(target);
#endif
}

bool IsUsersOwnOpenFile(int fd) {
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (handle == INVALID_HANDLE_VALUE ||
        ::GetSecurityInfo(handle, SE_FILE_OBJECT, kAsked, &owner, nullptr, &dacl, nullptr,
                          &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool own = OwnedAndClosed(owner, dacl);
    ::LocalFree(descriptor);
    return own;
#else
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#endif
}

}  // namespace roomdesk
