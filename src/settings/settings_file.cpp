#include "settings/settings_file.h"

#include <optional>

#include "settings/atomic_file.h"
#include "settings/profile_text.h"
#include "settings/program_files.h"
#include "settings/settings_keys.h"
#include "text/encoding.h"

namespace roomdesk {

namespace {

// The settings file is read through the link the user put in its place (its folder is the user's
// own, see program_files.h), and only when it is a regular file of at most kSmallFileLimit bytes:
// a FIFO would hold the start, a device would never end.
constexpr ReadRules kSettingsReadRules{.followLinks = true};

std::filesystem::path PathWithoutLeadingBlanks(const std::filesystem::path& path) {
    return Utf8Path(SkipBlanks(PathText(path)));
}

constexpr std::string_view kGb18030Mark = "\x84\x31\x95\x33";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// UTF-16 text after its byte-order mark, in the program's code page; an odd last byte is dropped.
Text Utf16BytesToAnsi(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return Utf16ToAnsi(units);
}

// Whether `bytes` are well-formed UTF-8 (shortest forms, no surrogates) with at least one
// character beyond ASCII. Text in GB18030 beyond ASCII is next to never well-formed UTF-8.
bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyond = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        beyond = true;
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return beyond;
}

// The file's text in the program's code page. An editor may have saved it with a byte-order
// mark (GB18030's, UTF-8's or UTF-16's) or in UTF-8 (Windows' Notepad does): the mark is dropped
// and UTF-8 or UTF-16 is converted, so its section and keys are found and a write keeps its other
// lines.
Text ProgramText(std::string_view contents) {
    if (contents.starts_with(kGb18030Mark)) return Text(contents.substr(kGb18030Mark.size()));
    if (contents.starts_with(kUtf8Mark)) return Utf8ToAnsi(contents.substr(kUtf8Mark.size()));
    if (contents.starts_with(kUtf16LittleMark)) {
        return Utf16BytesToAnsi(contents.substr(kUtf16LittleMark.size()), false);
    }
    if (contents.starts_with(kUtf16BigMark)) {
        return Utf16BytesToAnsi(contents.substr(kUtf16BigMark.size()), true);
    }
    if (IsUtf8BeyondAscii(contents)) return Utf8ToAnsi(contents);
    return Text(contents);
}

// The length of the GB18030 character that starts at `text[at]`: one byte for ASCII, four for a
// lead byte followed by a digit, else two.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x81 || lead == 0xFF) return 1;
    if (at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') return 4;
    return 2;
}

// `text` cut to at most `limit` bytes, where a character ends.
void CutOnCharacter(Text& text, std::size_t limit) {
    if (text.size() <= limit) return;
    std::size_t end = 0;
    while (end < limit) {
        const std::size_t next = end + CharacterLength(text, end);
        if (next > limit) break;
        end = next;
    }
    text.resize(end);
}

}  // namespace

Text ReadSetting(const std::filesystem::path& path, std::string_view section, std::string_view key,
                 std::string_view defaultText) {
    const std::filesystem::path file = PathWithoutLeadingBlanks(path);
    section = SkipBlanks(section);
    key = SkipBlanks(key);
    if (file.empty() || section.empty() || key.empty()) return {};

    Bytes contents;
    std::optional<Text> value;
    if (ReadWholeFile(file, contents, kSettingsReadRules) == FileReadResult::kRead) {
        value = FindProfileValue(ProgramText(contents), section, key);
    }
    Text result = value ? std::move(*value) : Text(defaultText);
    CutOnCharacter(result, kMaxSettingLength);
    return result;
}

bool WriteSetting(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  std::string_view value) {
    const std::filesystem::path file = PathWithoutLeadingBlanks(path);
    if (file.empty()) return false;
    Bytes contents;
    // A file that exists but cannot be read is not replaced: its other lines
    // would be lost.
    const FileReadResult read = ReadWholeFile(file, contents, kSettingsReadRules);
    if (read != FileReadResult::kRead && read != FileReadResult::kMissing) return false;
    const std::optional<Text> updated = SetProfileValue(ProgramText(contents), section, key, value);
    return updated && WriteFileThroughLink(file, *updated);
}

bool SettingsFileReadable(const std::filesystem::path& path) {
    Bytes contents;
    const FileReadResult read =
        ReadWholeFile(PathWithoutLeadingBlanks(path), contents, kSettingsReadRules);
    return read == FileReadResult::kRead || read == FileReadResult::kMissing;
}

Text SiteBaseAddress(const std::filesystem::path& path, std::string_view defaultAddress) {
    Text address = ReadSetting(path, kSettingsSection, kSiteKey);
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address.empty() ? Text(defaultAddress) : address;
}

}  // namespace roomdesk
