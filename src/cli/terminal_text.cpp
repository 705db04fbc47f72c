#include "cli/terminal_text.h"

namespace roomdesk::cli {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(unsigned char byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}; }

// Whether the three bytes at `at` are a bidirectional control: a mark (U+200E, U+200F), an
// embedding or override (U+202A to U+202E) or an isolate (U+2066 to U+2069). A terminal that
// lays out right-to-left text would reorder the rest of the line by it, so that a nickname reads
// as another.
bool IsBidiControl(std::string_view utf8, std::size_t at) {
    if (at + 2 >= utf8.size() || static_cast<unsigned char>(utf8[at]) != 0xE2) return false;
    const auto second = static_cast<unsigned char>(utf8[at + 1]);
    const auto third = static_cast<unsigned char>(utf8[at + 2]);
    if (second == 0x80) return third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE);
    return second == 0x81 && third >= 0xA6 && third <= 0xA9;
}

}  // namespace

std::string EscapeControls(std::string_view utf8, std::string_view keep) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            if (keep.find(utf8[i]) != std::string_view::npos) {
                shown += utf8[i];
            } else if (byte == 0x1B) {
                shown += "\\e";
            } else {
                shown += "\\x" + Hex(byte);
            }
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, two bytes in UTF-8.
            shown += "\\u00" + Hex(static_cast<unsigned char>(utf8[++i]));
        } else if (IsBidiControl(utf8, i)) {
            // U+2000 to U+207F: E2, then 80 + (code >> 6 & 1), then 80 + (code & 0x3F).
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            const auto third = static_cast<unsigned char>(utf8[i + 2]);
            shown +=
                "\\u20" + Hex(static_cast<unsigned char>(((second & 0x01) << 6) | (third & 0x3F)));
            i += 2;
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

}  // namespace roomdesk::cli
