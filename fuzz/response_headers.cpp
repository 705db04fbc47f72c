// The reading of a response's headers over any header text: every spelling of "Set-Cookie" comes
// out as "Set-Cookie", and the cookies read are one item per line that sets one.
#include "web/response_headers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "text/text_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view headers(reinterpret_cast<const char*>(data), size);
    const roomdesk::Text spelled = roomdesk::SpellSetCookie(headers);
    FUZZ_CHECK(spelled.size() == headers.size());
    FUZZ_CHECK(roomdesk::ToLower(spelled) == roomdesk::ToLower(headers));
    FUZZ_CHECK(roomdesk::fuzz::Occurrences(headers, "Set-Cookie", true) ==
               roomdesk::fuzz::Occurrences(spelled, "Set-Cookie", false));
    const roomdesk::Text cookies = roomdesk::CookiesSetBy(spelled);
    // Where CR and LF come only as the CR LF that ends a line, whatever bytes stand before it, no
    // cookie reaches into another line.
    bool onlyPairs = true;
    for (std::size_t k = 0; k < headers.size(); ++k) {
        if (headers.substr(k, 2) == "\r\n") {
            ++k;
        } else if (headers[k] == '\r' || headers[k] == '\n') {
            onlyPairs = false;
        }
    }
    if (onlyPairs) {
        FUZZ_CHECK(cookies.find_first_of("\r\n") == roomdesk::Text::npos);
    }
    // Header lines end at every CR LF, whatever bytes stand before it.
    int lines = 0;
    for (std::size_t start = 0; start < spelled.size();) {
        const std::size_t end = std::min(spelled.find("\r\n", start), spelled.size());
        if (roomdesk::FindText(spelled.substr(start, end - start), "Set-Cookie") != -1) ++lines;
        start = end + 2;
    }
    FUZZ_CHECK(static_cast<int>(roomdesk::SplitText(cookies, "; ").size()) <= lines);
    return 0;
}
