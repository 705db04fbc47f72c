/*
 * Builds a copy of the text in which C0 controls, DEL, C1 controls and bidirectional direction
 * controls become visible escapes, in one pass over the bytes. DirectionControlAt recognises the
 * three-byte direction controls so that the pass can replace each one whole.
 */
#include "cli/terminal_text.h"

namespace roomdesk::cli {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(unsigned char byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}; }

// The code point of the direction embedding, override or isolate (U+202A to U+202E, U+2066 to
// U+2069) that starts `utf8` at `i`, or 0.
unsigned DirectionControlAt(std::string_view utf8, std::size_t i) {
    // Fewer than three bytes left, or a lead byte other than 0xE2, cannot start any of these code
    // points, all of which lie in U+2000 to U+2FFF.
    if (i + 2 >= utf8.size() || static_cast<unsigned char>(utf8[i]) != 0xE2) return 0;
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    // Example: E2 80 AE gives 0x2000 | (0x00 << 6) | 0x2E = 0x202E.
    const unsigned point = 0x2000u | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
    if ((point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069)) return point;
    return 0;
}

}  // namespace

std::string EscapeControls(std::string_view utf8, std::string_view keep) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            // Only C0 characters and DEL consult `keep`; C1 and direction controls are escaped
            // regardless of it.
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
        } else if (const unsigned point = DirectionControlAt(utf8, i); point != 0) {
            shown += "\\u" + Hex(static_cast<unsigned char>(point >> 8)) +
                     Hex(static_cast<unsigned char>(point & 0xFF));
            i += 2;
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

}  // namespace roomdesk::cli
