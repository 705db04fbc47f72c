// The conversions between GB18030, UTF-8 and UTF-16. Any bytes give well-formed results, and the
// byte offset of each unit lies in the text, in order; a well-formed input, here UTF-8 made from
// code points of the input, comes back byte for byte through the other two forms; a
// percent-encoded text decodes to the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "text/encoding.h"

namespace {

using roomdesk::CodePage;
using roomdesk::Text;

// `code` as UTF-8.
void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Well-formed UTF-8 without a NUL: code points from the input, some ASCII, some of the BMP,
// some beyond it, surrogates left out.
std::string Utf8FromInput(FuzzedDataProvider& input) {
    std::string utf8;
    while (input.remaining_bytes() > 0) {
        char32_t code = 0;
        switch (input.ConsumeIntegralInRange(0, 2)) {
            case 0:
                code = input.ConsumeIntegralInRange<char32_t>(1, 0x7F);
                break;
            case 1:
                code = input.ConsumeIntegralInRange<char32_t>(0x80, 0xFFFF);
                break;
            default:
                code = input.ConsumeIntegralInRange<char32_t>(0x10000, 0x10FFFF);
        }
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        AppendUtf8(code, utf8);
    }
    return utf8;
}

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

std::string PercentDecoded(std::string_view encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            out += encoded[i];
            continue;
        }
        FUZZ_CHECK(i + 2 < encoded.size());
        out += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
        i += 2;
    }
    return out;
}

void CheckAnyBytes(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    for (const Text& converted : {roomdesk::Utf8BytesToAnsi(bytes), roomdesk::Utf8ToAnsi(text),
                                  roomdesk::Utf16ToAnsi(roomdesk::AnsiToUtf16(text))}) {
        FUZZ_CHECK(converted.find('\0') == Text::npos);
        FUZZ_CHECK(roomdesk::fuzz::IsWellFormedText(converted));
    }
    FUZZ_CHECK(roomdesk::Utf8BytesToAnsi(bytes) == roomdesk::Utf8ToAnsi(text));
    // Each unit points at the first byte of its character, in order, within the text.
    std::vector<std::uint32_t> offsets;
    FUZZ_CHECK(roomdesk::AnsiToUtf16(text, offsets) == roomdesk::AnsiToUtf16(text));
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        FUZZ_CHECK(offsets[k] < text.size() &&
                   (k == 0 ? offsets[k] == 0 : offsets[k] >= offsets[k - 1]));
    }
    // Once converted, a text is well-formed UTF-8 and comes back from it.
    const Text utf8 = roomdesk::AnsiToUtf8(text);
    FUZZ_CHECK(roomdesk::AnsiToUtf8(roomdesk::Utf8ToAnsi(utf8)) == utf8);

    for (const bool keepSafe : {false, true}) {
        const Text encoded = roomdesk::UrlEncode(text, keepSafe);
        FUZZ_CHECK(encoded.find_first_not_of("%-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "abcdefghijklmnopqrstuvwxyz") == Text::npos);
        FUZZ_CHECK(PercentDecoded(encoded) == text);
    }
}

void CheckRoundTrips(const std::string& utf8) {
    const Text gb18030 = roomdesk::Utf8ToAnsi(utf8);
    FUZZ_CHECK(roomdesk::AnsiToUtf8(gb18030) == utf8);
    const std::u16string units = roomdesk::MultiByteToUtf16(utf8, CodePage::Utf8);
    FUZZ_CHECK(roomdesk::Utf16ToMultiByte(units, CodePage::Utf8) == utf8);
    FUZZ_CHECK(roomdesk::Utf16ToMultiByte(units, CodePage::Ansi) == gb18030);
    FUZZ_CHECK(roomdesk::AnsiToUtf16(gb18030) == units);
    FUZZ_CHECK(roomdesk::UrlEncode(gb18030, true, true) == roomdesk::UrlEncode(utf8, true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckAnyBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzedDataProvider input(data, size);
    CheckRoundTrips(Utf8FromInput(input));
    return 0;
}
