// The settings file: an INI file in the system code page (see
// settings/profile_text.h for its format) that keeps the account, the password,
// the timer choices and the site's base address between runs. Section, key and
// value are the bytes of their Text; the names are in settings/settings_keys.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

// The longest text ReadSetting gives, in bytes.
inline constexpr std::size_t kMaxSettingLength = 10239;

// A file that an editor saved with a byte-order mark (GB18030's or UTF-8's) or in
// UTF-8 is read as the same text in the system code page, and WriteSetting writes
// it back in the system code page, without the mark, every other line kept.

// The value of `key` in `section` of the file at `path`, cut to
// kMaxSettingLength bytes where a character ends. Leading blanks (bytes of value 32 or less) of the
// path, the section and the key are skipped; if one of them is then empty the
// result is the empty text, whatever the default. A file that is missing or
// cannot be read (no regular file, or larger than 1 MiB), a missing section and a missing key give
// `defaultText` (also cut); a key present with an empty value gives the empty text.
Text ReadSetting(const std::filesystem::path& path, std::string_view section, std::string_view key,
                 std::string_view defaultText = {});

// Sets `key` of `section` in the file at `path` to `value`, creating the file
// (and its folder), the section and the key as needed and keeping every other
// line of the file. The file is replaced atomically and is owner-only (0600);
// when `path` is a symbolic link, the file it leads to is replaced, in its folder.
// Leading blanks of the path, section and key are skipped as in ReadSetting.
// Gives false, leaving the file as it was, when the write failed, the existing
// file could not be read, or a name or the value cannot be stored (a line
// break, a "]" in the section, a "=" in the key). Callers may ignore the result:
// a failed write loses only this value.
bool WriteSetting(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  std::string_view value);

// Whether the file at `path` is missing or can be read: a regular file (or the owner's link to
// one) of at most 1 MiB that this user may read. Otherwise ReadSetting gives every default and
// WriteSetting changes nothing.
bool SettingsFileReadable(const std::filesystem::path& path);

// The site's base address: key "站点" of section "设置", without trailing "/";
// `defaultAddress` when the key is missing or holds nothing but slashes.
Text SiteBaseAddress(const std::filesystem::path& path, std::string_view defaultAddress);

}  // namespace roomdesk
