#include "win32/win32_text.h"

#include "text/encoding.h"

namespace roomdesk {

// wchar_t is 16 bits on Windows: a UTF-16 string as the W functions take it.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring ToWide(const Text& text) {
    const std::u16string units = AnsiToUtf16(text);
    return {units.begin(), units.end()};
}

Text FromWide(std::wstring_view wide) {
    return Utf16ToAnsi(std::u16string(wide.begin(), wide.end()));
}

std::wstring Utf8ToWide(std::string_view utf8) {
    const std::u16string units = MultiByteToUtf16(utf8, CodePage::Utf8);
    return {units.begin(), units.end()};
}

std::string WideToUtf8(std::wstring_view wide) {
    return Utf16ToMultiByte(std::u16string(wide.begin(), wide.end()), CodePage::Utf8);
}

}  // namespace roomdesk
