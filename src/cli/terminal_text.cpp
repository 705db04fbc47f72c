#include "cli/terminal_text.h"

namespace roomdesk::cli {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(unsigned char byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}; }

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
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

}  // namespace roomdesk::cli
