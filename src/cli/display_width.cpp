/*
 * Measures UTF-8 text in terminal columns with ICU: DisplayWidth sums ColumnsOf over each code
 * point U8_NEXT decodes, and FitColumns uses that sum to decide whether to cut, then walks the
 * same code points to find where.
 */
#include "cli/display_width.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace roomdesk::cli {

namespace {

int ColumnsOf(UChar32 c) {
    // U8_NEXT gives a negative value for an ill-formed sequence, which takes one column.
    if (c < 0) return 1;
    const auto category = static_cast<UCharCategory>(u_charType(c));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
        category == U_FORMAT_CHAR || c == 0x200B) {
        return 0;
    }
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
        case U_EA_WIDE:
        case U_EA_FULLWIDTH:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

std::string FitColumns(std::string_view utf8, int columns) {
    if (DisplayWidth(utf8) <= columns) return std::string(utf8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int used = 0;
    int32_t at = 0;
    while (at < length) {
        int32_t next = at;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // Room is kept for the one-column "…": with columns 4, "日本語" (6 columns) keeps "日" and
        // gives "日…". A zero-width mark never breaks here, so marks after the last kept character
        // stay with it.
        if (used + ColumnsOf(c) > columns - 1) break;
        used += ColumnsOf(c);
        at = next;
    }
    return std::string(utf8.substr(0, static_cast<std::size_t>(at))) + "…";
}

int DisplayWidth(std::string_view utf8) {
    int columns = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        columns += ColumnsOf(c);
    }
    return columns;
}

}  // namespace roomdesk::cli
