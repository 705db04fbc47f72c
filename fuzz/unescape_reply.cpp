// UnescapeReply over any reply text: the result is a well-formed text without a NUL byte, and a
// text that holds nothing the decoding acts on comes back as it is.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "text/encoding.h"

namespace {

// True when the decoding has nothing to do on `text`: no escape, no quote and no line break, and
// none of the stand-ins that it sets aside and restores ("{$}", "’").
bool HoldsNothingToDecode(std::string_view text) {
    constexpr std::string_view kRightQuote = "\xA1\xAF";  // ’ in GB18030
    return text.find_first_of(std::string_view("\\%'\r\n{\0", 7)) == std::string_view::npos &&
           text.find(kRightQuote) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const roomdesk::Text decoded = roomdesk::UnescapeReply(reply);
    FUZZ_CHECK(decoded.find('\0') == roomdesk::Text::npos);
    FUZZ_CHECK(roomdesk::fuzz::IsWellFormedText(decoded));
    if (HoldsNothingToDecode(reply) && roomdesk::fuzz::IsWellFormedText(reply)) {
        FUZZ_CHECK(decoded == reply);
    }
    return 0;
}
