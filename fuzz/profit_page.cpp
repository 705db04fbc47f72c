// A gift-income page read end to end, as an update reads it: the body by either conversion, its
// page count and its gift rows. Each row holds the three cells of a work-list row, well-formed.
#include "ranking/profit_page.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "page_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const auto conversion :
         {roomdesk::BodyConversion::kUtf8Bytes, roomdesk::BodyConversion::kTextThenUtf8}) {
        const roomdesk::Text page = roomdesk::ConvertProfitBody(conversion, body);
        FUZZ_CHECK(roomdesk::fuzz::IsWellFormedText(page));
        roomdesk::fuzz::CheckPageCount(page);
        const auto rows = roomdesk::GiftRowsOf(page);
        FUZZ_CHECK(static_cast<int>(rows.size()) <=
                   roomdesk::fuzz::Occurrences(page, "<td class=\"org\">100</td>", true));
        for (const auto& row : rows) {
            FUZZ_CHECK(row.size() == 3 && row[0].empty() && row[2] == roomdesk::kGiftAmount);
            FUZZ_CHECK(roomdesk::fuzz::IsWellFormedText(row[1]));
        }
    }
    return 0;
}
